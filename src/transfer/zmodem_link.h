// One side's view of a ZMODEM session on the port: frames written whole, the received stream
// turned into frame events with a time limit for each, and the cancel sequence. The time
// limits are clock time. While it waits, and every few milliseconds while data streams without
// a wait, it lets the window system handle its events and asks the caller's stop query
// (transfer_line.h); once that has said stop, every read and write ends at once.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "transfer/transfer_line.h"
#include "transfer/zmodem_frames.h"

namespace korvane::zmodem {

class ZmodemLink {
 public:
  using Millis = std::chrono::milliseconds;

  // `patience`: how long a write may find the port's queue full before it fails.
  ZmodemLink(TransferLine& line, Millis patience) : line_(line), patience_(patience) {}

  // Writes all bytes; false when the port took none of them for the patience, failed, or the
  // line was stopped.
  bool Write(const uint8_t* bytes, size_t count);
  bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
  bool WriteHexHeader(const Header& header);

  // The next frame event, waiting up to `timeout` for it; nothing after the time-out, a port
  // error or a stop.
  std::optional<FrameEvent> Next(Millis timeout);
  // The next frame event from what has arrived so far, without waiting.
  std::optional<FrameEvent> Poll() { return Next(Millis(0)); }
  // The data of the last Subpacket event.
  const std::vector<uint8_t>& Data() const { return decoder_.Data(); }
  FrameDecoder& Decoder() { return decoder_; }

  // Reads and drops what arrives until `count` bytes have come or `timeout` has passed; returns
  // what came (for the "OO" that ends a session).
  std::vector<uint8_t> Drain(size_t count, Millis timeout);

  // Eight CAN, which cancel the session at the other side, then eight backspaces to erase them
  // from a screen the other side may show.
  void SendCancel();

  // Lets events in and asks the stop query when the last turn is a few milliseconds ago.
  void Breathe();

  bool PortFailed() const { return portFailed_; }
  bool Stopped() const { return line_.StopRequested(); }
  TransferLine& Line() { return line_; }

 private:
  // Reads what the port has; false when nothing came (or the port failed).
  bool Fill();

  TransferLine& line_;
  Millis patience_;
  FrameDecoder decoder_;
  std::array<uint8_t, 4096> in_{};
  size_t inPos_ = 0;
  size_t inEnd_ = 0;
  bool portFailed_ = false;
  std::chrono::steady_clock::time_point lastPump_ = std::chrono::steady_clock::now();
};

}  // namespace korvane::zmodem
