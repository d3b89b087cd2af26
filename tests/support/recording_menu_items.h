// The main window's menu, recorded: the last enabled and checked state of each command id,
// and every call in order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "shell/menu_items.h"

namespace korvane::testing {

class RecordingMenuItems final : public MenuItems {
 public:
  struct Call {
    uint16_t commandId;
    bool checkedCall;  // SetChecked, else SetEnabled
    bool on;
  };

  void SetEnabled(uint16_t commandId, bool enabled) override {
    enabled_[commandId] = enabled;
    calls_.push_back({commandId, false, enabled});
  }
  void SetChecked(uint16_t commandId, bool checked) override {
    checked_[commandId] = checked;
    calls_.push_back({commandId, true, checked});
  }

  // The last state set, or nothing when the item was never touched.
  std::optional<bool> Enabled(uint16_t commandId) const { return Find(enabled_, commandId); }
  std::optional<bool> Checked(uint16_t commandId) const { return Find(checked_, commandId); }
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  static std::optional<bool> Find(const std::map<uint16_t, bool>& m, uint16_t id) {
    auto it = m.find(id);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }
  std::map<uint16_t, bool> enabled_;
  std::map<uint16_t, bool> checked_;
  std::vector<Call> calls_;
};

}  // namespace korvane::testing
