/*
 * Both peers act only inside the port's write callback: each constructor hooks OnChunk to onWrite,
 * and a write by the engine is judged there and answered by queuing bytes for it to read.
 * ReceiverPeer compares a body with the frame it expects next; SenderPeer walks through its blocks
 * on ACK and repeats on NAK. Frame builds what one sends and the other compares with. The hooks
 * capture this, so a peer must stay in place while its port is written to.
 */
#include "transfer/xmodem_peers.h"

#include <algorithm>
#include <utility>

namespace korvane::testing {
namespace {
constexpr uint8_t kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15, kC = 0x43;
}

uint16_t ReferenceCrc(const Bytes& data) {
  uint16_t crc = 0;
  for (uint8_t b : data) {
    crc ^= static_cast<uint16_t>(b << 8);
    // The single byte 0x01 starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth
    // drops that bit and leaves 0x1021.
    for (int i = 0; i < 8; ++i)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

Bytes Frame(uint32_t blockNumber, const Bytes& data, bool crc) {
  Bytes payload = data;
  // The checksum or CRC covers the padding too, so this must come first; data beyond 128 bytes
  // would be cut off.
  payload.resize(128, 0x1A);
  Bytes f(3 + 128 + (crc ? 2 : 1));
  f[0] = kSoh;
  f[1] = static_cast<uint8_t>(blockNumber & 0xFF);
  // Block 257 goes out as 0x01 with 0xFE.
  f[2] = static_cast<uint8_t>(255 - f[1]);
  std::copy(payload.begin(), payload.end(), f.begin() + 3);
  if (crc) {
    uint16_t c = ReferenceCrc(payload);
    f[131] = static_cast<uint8_t>(c >> 8);
    f[132] = static_cast<uint8_t>(c & 0xFF);
  } else {
    unsigned sum = 0;
    for (uint8_t b : payload) sum += b;
    f[131] = static_cast<uint8_t>(sum);
  }
  return f;
}

ReceiverPeer::ReceiverPeer(FakePort& port, bool crc) : port_(port), crc_(crc) {
  port_.onWrite = [this](const Bytes& chunk) { OnChunk(chunk); };
}

void ReceiverPeer::Start() {
  port_.Queue(crc_ ? kC : kNak);
}

void ReceiverPeer::OnChunk(const Bytes& written) {
  // A block comes in one write, SOH first; the body is what follows the SOH.
  const bool block = written.size() > 1 && written.front() == kSoh;
  const Bytes chunk = block ? Bytes(written.begin() + 1, written.end()) : written;
  if (!block) {
    if (chunk[0] == kEot) {
      ++eots_;
      if (eotAnswers.empty()) {
        port_.Queue(kAck);
      } else {
        // An empty scripted answer queues nothing, which plays a silent receiver.
        port_.Queue(eotAnswers.front());
        eotAnswers.pop_front();
      }
    }
    return;  // a NAK answer of the engine, or stray bytes
  }
  bodies_.push_back(chunk);
  if (answerBody) {
    // A scripted answer replaces the frame check: the body counts as accepted when the answer's
    // last byte is ACK, whatever noise precedes it.
    Bytes answer = answerBody(accepted_, attempt_);
    if (!answer.empty() && answer.back() == kAck) {
      data_.insert(data_.end(), chunk.begin() + 2, chunk.begin() + 130);
      ++accepted_;
      attempt_ = 0;
    } else {
      ++attempt_;
    }
    port_.Queue(answer);
    return;
  }
  const auto bodyEnd = chunk.begin() + std::min<std::ptrdiff_t>(std::ssize(chunk), 130);
  // The number expected is one past the accepted count, so a repeat of block 1 after its ACK is
  // compared with frame 2 and refused.
  Bytes expected =
      Frame(static_cast<uint32_t>(accepted_ + 1), Bytes(chunk.begin() + 2, bodyEnd), crc_);
  bool good = chunk.size() == expected.size() - 1 &&
              std::equal(chunk.begin(), chunk.end(), expected.begin() + 1);
  if (good) {
    data_.insert(data_.end(), chunk.begin() + 2, chunk.begin() + 130);
    ++accepted_;
    attempt_ = 0;
    port_.Queue(kAck);
  } else {
    ++attempt_;
    port_.Queue(kNak);
  }
}

SenderPeer::SenderPeer(FakePort& port, Bytes data) : port_(port) {
  port_.onWrite = [this](const Bytes& chunk) { OnChunk(chunk); };
  // 300 bytes become blocks of 128, 128 and 44, the last padded by Frame; empty data leaves no
  // blocks, so the start request is answered with EOT.
  for (size_t at = 0; at < data.size(); at += 128)
    blocks_.push_back(Bytes(data.begin() + static_cast<long>(at),
                            data.begin() + static_cast<long>(std::min(at + 128, data.size()))));
}

void SenderPeer::SendCurrent() {
  if (current_ >= blocks_.size()) {
    port_.Queue(kEot);
    return;
  }
  Bytes frame = Frame(static_cast<uint32_t>(current_ + 1), blocks_[current_], crc_);
  // A hook that returns no bytes makes the sender fall silent; EOT never passes through it.
  if (changeFrame) frame = changeFrame(static_cast<int>(current_), attempt_, frame);
  port_.Queue(frame);
}

void SenderPeer::OnChunk(const Bytes& chunk) {
  if (chunk.size() != 1) return;
  uint8_t b = chunk[0];
  if (!started_) {
    if (b != kC && b != kNak) return;
    if (ignoreStarts > 0) {
      --ignoreStarts;
      return;
    }
    started_ = true;
    // The first start request that is not ignored fixes the check for the whole transfer.
    crc_ = b == kC;
    SendCurrent();
    return;
  }
  if (finished_) return;
  if (b == kAck) {
    if (current_ >= blocks_.size()) {
      finished_ = true;
      return;
    }
    ++current_;
    attempt_ = 0;
    SendCurrent();
  } else if (b == kNak) {
    // This total spans the transfer, while attempt_ restarts with each ACK; a frame goes out ten
    // times at most.
    ++naks_;
    // Like a real sender, give up after a few refusals of the same frame.
    if (++attempt_ < 10) SendCurrent();
  }
}

}  // namespace korvane::testing
