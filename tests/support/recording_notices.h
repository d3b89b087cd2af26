// The main window's notices, recorded in order with their payloads and whether they were
// sent or posted. An optional hook runs inside each Send, as the main window's handler
// would, so a test can check what the state was when the notice arrived.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "session/notices.h"

namespace korvane::testing {

class RecordingNotices final : public MainWindowNotices {
 public:
  struct Entry {
    Notice notice;
    bool posted;
  };

  void Send(const Notice& notice) override {
    entries_.push_back({notice, false});
    if (on_send_) on_send_(notice);
  }
  void Post(Notice notice) override { entries_.push_back({std::move(notice), true}); }

  const std::vector<Entry>& Entries() const { return entries_; }
  // Just the notices that were sent, in order.
  std::vector<Notice> Sent() const {
    std::vector<Notice> sent;
    for (const Entry& e : entries_) {
      if (!e.posted) sent.push_back(e.notice);
    }
    return sent;
  }
  void OnSend(std::function<void(const Notice&)> hook) { on_send_ = std::move(hook); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  std::function<void(const Notice&)> on_send_;
};

}  // namespace korvane::testing
