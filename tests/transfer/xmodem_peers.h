// The other end of the line for the engine tests: a receiver that takes the engine's blocks
// and a sender that feeds it blocks, both driven by the engine's writes on a FakePort. Frames
// are built and checked with a bitwise CRC of their own, not the engine's table.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "transfer/fake_port.h"

namespace korvane::testing {

// Bitwise CRC-16 (0x1021, start 0) of the data.
uint16_t ReferenceCrc(const Bytes& data);

// SOH, number, complement, the data padded with 0x1A to 128 bytes, CRC or checksum.
Bytes Frame(uint32_t blockNumber, const Bytes& data, bool crc);

// Plays the receiver: asks with "C" (crc) or NAK, answers every body with ACK when it is a
// well-formed next block (NAK otherwise), and EOT with ACK. Answers can be scripted.
class ReceiverPeer {
 public:
  ReceiverPeer(FakePort& port, bool crc);
  void Start();

  // Replaces the answer to the body of block `index` (0-based) at its attempt `attempt`
  // (0-based); return the bytes to queue.
  std::function<Bytes(int index, int attempt)> answerBody;
  // Answers to successive EOTs; ACK once they are used up.
  std::deque<Bytes> eotAnswers;

  const std::vector<Bytes>& Bodies() const { return bodies_; }  // each body as written, no SOH
  const Bytes& Data() const { return data_; }                   // the accepted data bytes
  int Eots() const { return eots_; }

 private:
  void OnChunk(const Bytes& written);
  FakePort& port_;
  bool crc_;
  std::vector<Bytes> bodies_;
  Bytes data_;
  int accepted_ = 0;
  int attempt_ = 0;
  int eots_ = 0;
};

// Plays the sender of `data`: waits for "C" or NAK, sends the blocks, repeats on NAK and ends
// with EOT. Frames can be changed before they go out.
class SenderPeer {
 public:
  SenderPeer(FakePort& port, Bytes data);

  // Start requests to leave unanswered.
  int ignoreStarts = 0;
  // Changes frame `index` (0-based) on its send `attempt`; the default sends it unchanged.
  std::function<Bytes(int index, int attempt, const Bytes& frame)> changeFrame;

  bool Crc() const { return crc_; }
  bool Started() const { return started_; }
  bool Finished() const { return finished_; }  // the EOT was acknowledged
  int Naks() const { return naks_; }

 private:
  void OnChunk(const Bytes& chunk);
  void SendCurrent();
  FakePort& port_;
  std::vector<Bytes> blocks_;
  bool crc_ = true;
  bool started_ = false;
  bool finished_ = false;
  size_t current_ = 0;
  int attempt_ = 0;
  int naks_ = 0;
};

}  // namespace korvane::testing
