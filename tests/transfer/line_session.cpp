#include "transfer/line_session.h"

#include <time.h>

#include <chrono>
#include <future>

#include "platform/comm.h"
#include "transfer/line_end_port.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"

namespace korvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

LineSession::LineSession(LineNoise noise, int32_t waitDivisor)
    : link_(std::make_unique<LineLink>(noise)) {
  inner_ = link_->OpenPort(LineLink::A);
  if (inner_ < 0) return;
  auto end = std::make_unique<LineEndPort>(inner_, waitDivisor);
  end_ = end.get();
  port_ = AttachCommDevice(std::move(end));
}

LineSession::~LineSession() {
  if (port_ >= 0) CloseComm(port_);
  if (inner_ >= 0) CloseComm(inner_);
}

LineOutcome LineSession::Send(const std::string& file, const std::vector<std::string>& peer,
                              const std::string& folder, TransferCallback callback) {
  return SendWith([&](uint8_t port) { return TRANSFER(file.c_str(), port, 1, 0, callback); }, peer,
                  folder);
}

LineOutcome LineSession::Receive(const std::string& file, const std::vector<std::string>& peer,
                                 const std::string& folder, TransferCallback callback) {
  return ReceiveWith([&](uint8_t port) { return TRANSFER(file.c_str(), port, 0, 0, callback); },
                     peer, folder);
}

LineOutcome LineSession::SendWith(const LibraryCall& call, const std::vector<std::string>& peer,
                                  const std::string& folder) {
  LineOutcome out;
  auto start = Clock::now();
  LrzszProcess process(peer, link_->Terminal(LineLink::B), folder);
  // The library runs on the calling thread, as in the program, where its pump hook has the
  // caller's event loop to run; a watcher thread follows the peer meanwhile.
  std::promise<void> returnedSignal;
  auto watcher =
      std::async(std::launch::async, [this, &process, returned = returnedSignal.get_future()] {
        // rx ends on its own after the EOT, or after its own time-outs.
        bool peerEnded = false;
        while (returned.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               !(peerEnded = process.Wait(5))) {
        }
        if (peerEnded &&
            returned.wait_for(std::chrono::milliseconds(300)) != std::future_status::ready) {
          end_->HangUp();
          return true;
        }
        return false;
      });
  double cpu = ThreadCpuSeconds();
  out.result = call(static_cast<uint8_t>(port_));
  out.engineCpu = ThreadCpuSeconds() - cpu;
  returnedSignal.set_value();
  out.hungUp = watcher.get();
  if (!process.Wait(1000)) process.Kill();
  out.peerExit = process.ExitCode();
  out.peerLog = process.Log();
  out.seconds = Since(start);
  return out;
}

LineOutcome LineSession::ReceiveWith(const LibraryCall& call, const std::vector<std::string>& peer,
                                     const std::string& folder, bool waitForPeerPrompt) {
  LineOutcome out;
  auto start = Clock::now();
  LrzszProcess process(peer, link_->Terminal(LineLink::B), folder);
  // sx clears its input when it starts; a "C" sent before that would be lost.
  if (waitForPeerPrompt) process.WaitForLog("receive command now", 5000);
  double cpu = ThreadCpuSeconds();
  out.result = call(static_cast<uint8_t>(port_));
  out.engineCpu = ThreadCpuSeconds() - cpu;
  // sx that missed the last ACK would wait a minute for it.
  if (!process.Wait(1000)) process.Kill();
  out.peerExit = process.ExitCode();
  out.peerLog = process.Log();
  out.seconds = Since(start);
  return out;
}

}  // namespace korvane::testing
