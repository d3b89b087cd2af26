// An lrzsz program (sx, rx) on the far end of a pseudo-terminal line, through a socket that a
// thread joins to the line's master while the program runs. On a terminal of its own, rx
// throws its last ACK away as it exits (it flushes the terminal, and a pseudo-terminal loses
// what the other side has not read yet), so a sender would never hear that the file arrived;
// a socket has nothing to flush. The thread also notes when the line's side sent its first byte
// and when the last byte went either way, for rates taken on the line.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "transfer/lrzsz.h"

namespace korvane::testing::e2e {

class LrzszOnLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `argv` in `folder` with the line's master `line` joined to it.
  LrzszOnLine(int line, const std::vector<std::string>& argv, const std::string& folder);
  ~LrzszOnLine();  // ends the program if it still runs and lets go of the line
  LrzszOnLine(const LrzszOnLine&) = delete;
  LrzszOnLine& operator=(const LrzszOnLine&) = delete;

  // Waits for the program's end; true when it ended with exit code 0.
  bool EndedWell(int ms);
  std::string Log() const { return process_ ? process_->Log() : std::string(); }

  // Seconds from the first byte the line's side sent to the last byte either way: with the
  // peer started before the transfer, the time of the transfer itself.
  double LineSeconds() const;

  // How long each side took to answer the other, in microseconds: from the last bytes one side
  // sent to the first bytes the other sent after them, each time the turn passed. With a
  // stop-and-wait protocol, the line's side per block (its wake, its work and its way through
  // the line) and lrzsz's per block.
  std::vector<double> LineSideAnswers() const;
  std::vector<double> LrzszAnswers() const;

 private:
  void Bridge();
  // The bridge's note of bytes that came from the line's side (`fromLine`) or lrzsz at `now`.
  void NoteTurn(bool fromLine, int64_t now);

  int line_;
  int sockets_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> first_{0};
  std::atomic<int64_t> last_{0};
  mutable std::mutex turns_mutex_;
  int lastSide_ = -1;      // 1: the line's side sent last, 0: lrzsz, -1: neither yet
  int64_t lastBytes_ = 0;  // when that side's last bytes came
  std::vector<double> lineAnswers_, lrzszAnswers_;
  std::thread bridge_;
  std::unique_ptr<LrzszProcess> process_;
};

}  // namespace korvane::testing::e2e
