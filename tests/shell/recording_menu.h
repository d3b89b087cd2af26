// A menu that remembers the last enabled and checked state of every item it was told about.
#pragma once

#include <cstdint>
#include <map>

#include "shell/menu_items.h"

namespace korvane::testing {

class RecordingMenu final : public MenuItems {
 public:
  void SetEnabled(uint16_t commandId, bool enabled) override { enabled_[commandId] = enabled; }
  void SetChecked(uint16_t commandId, bool checked) override { checked_[commandId] = checked; }

  // 1 enabled, 0 greyed, -1 never told.
  int Enabled(uint16_t id) const {
    const auto it = enabled_.find(id);
    return it == enabled_.end() ? -1 : it->second;
  }
  int Checked(uint16_t id) const {
    const auto it = checked_.find(id);
    return it == checked_.end() ? -1 : it->second;
  }

 private:
  std::map<uint16_t, bool> enabled_;
  std::map<uint16_t, bool> checked_;
};

}  // namespace korvane::testing
