// The main window's notices, recorded in order with their parameters and whether they were
// sent or posted. An optional hook runs inside each Send, as the main window's handler
// would, so a test can check what the state was when the notice arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "session/notices.h"

namespace korvane::testing {

class RecordingNotices final : public MainWindowNotices {
 public:
  struct Entry {
    Notice notice;
    uint16_t wParam;
    intptr_t lParam;
    bool posted;
  };

  void Send(Notice notice, uint16_t wParam = 0, intptr_t lParam = 0) override {
    entries_.push_back({notice, wParam, lParam, false});
    if (on_send_) on_send_(notice);
  }
  void Post(Notice notice, uint16_t wParam = 0, intptr_t lParam = 0) override {
    entries_.push_back({notice, wParam, lParam, true});
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  // Just the notices that were sent, in order.
  std::vector<Notice> Sent() const {
    std::vector<Notice> sent;
    for (const Entry& e : entries_) {
      if (!e.posted) sent.push_back(e.notice);
    }
    return sent;
  }
  void OnSend(std::function<void(Notice)> hook) { on_send_ = std::move(hook); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  std::function<void(Notice)> on_send_;
};

}  // namespace korvane::testing
