// The main window's menu, recorded: the last enabled and checked state of each command, and
// every call in order.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "session/menu_items.h"

namespace korvane::testing {

class RecordingMenuItems final : public MenuItems {
 public:
  struct Call {
    Command command;
    bool checkedCall;  // SetChecked, else SetEnabled
    bool on;
  };

  void SetEnabled(Command command, bool enabled) override {
    enabled_[command] = enabled;
    calls_.push_back({command, false, enabled});
  }
  void SetChecked(Command command, bool checked) override {
    checked_[command] = checked;
    calls_.push_back({command, true, checked});
  }

  // The last state set, or nothing when the item was never touched.
  std::optional<bool> Enabled(Command command) const { return Find(enabled_, command); }
  std::optional<bool> Checked(Command command) const { return Find(checked_, command); }
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  static std::optional<bool> Find(const std::map<Command, bool>& m, Command command) {
    auto it = m.find(command);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }
  std::map<Command, bool> enabled_;
  std::map<Command, bool> checked_;
  std::vector<Call> calls_;
};

}  // namespace korvane::testing
