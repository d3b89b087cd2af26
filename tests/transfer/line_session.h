// One transfer between the library on end A of a LineLink and an lrzsz program on end B.
// The library runs on the caller's thread while another thread watches the peer; once the
// peer has ended, the line is hung up after a short grace, so a final ACK that lrzsz threw away on
// exit costs no time-outs; a peer still running after the library returned is ended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transfer/line_link.h"
#include "transfer/paketo.h"

namespace korvane::testing {

struct LineOutcome {
  int16_t result = -1;   // what TRANSFER returned
  bool hungUp = false;   // the line was hung up before TRANSFER returned
  int peerExit = -1;     // the peer's exit status (-1: it had to be ended)
  double seconds = 0;    // from the start of the peer to the end of both
  double engineCpu = 0;  // CPU seconds of the thread that ran TRANSFER
  std::string peerLog;
};

// CPU seconds the calling thread has used.
double ThreadCpuSeconds();

class LineSession {
 public:
  // waitDivisor > 1 shortens the library's time-outs (see LineEndPort).
  explicit LineSession(LineNoise noise = {}, int32_t waitDivisor = 1);
  ~LineSession();

  // Sends `file` with the library to the lrzsz command `peer` (run in `folder`); TRANSFER
  // reports its progress to `callback` (null: nowhere).
  LineOutcome Send(const std::string& file, const std::vector<std::string>& peer,
                   const std::string& folder, TransferCallback callback = nullptr);
  // Receives into `file` with the library from the lrzsz command `peer` (run in `folder`).
  LineOutcome Receive(const std::string& file, const std::vector<std::string>& peer,
                      const std::string& folder, TransferCallback callback = nullptr);

  // The same with another call of the library in the place of TRANSFER: `call` gets the port.
  using LibraryCall = std::function<int16_t(uint8_t port)>;
  LineOutcome SendWith(const LibraryCall& call, const std::vector<std::string>& peer,
                       const std::string& folder);
  // waitForPeerPrompt: the peer says "receive command now" before it listens (sx, sb).
  LineOutcome ReceiveWith(const LibraryCall& call, const std::vector<std::string>& peer,
                          const std::string& folder, bool waitForPeerPrompt = true);

  LineLink& link() { return *link_; }
  bool Ready() const { return port_ >= 0; }
  // The port TRANSFER uses, for a test that drives the peer itself.
  int16_t Port() const { return port_; }

 private:
  std::unique_ptr<LineLink> link_;
  int16_t inner_ = -1;
  int16_t port_ = -1;
  class LineEndPort* end_ = nullptr;
};

}  // namespace korvane::testing
