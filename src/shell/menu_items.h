// The main window's menu as the core sees it: items found by their command id, greyed or
// enabled, checked or not. The windows implement it with one action per command.
#pragma once

#include <cstdint>

namespace korvane {

class MenuItems {
 public:
  virtual ~MenuItems() = default;
  virtual void SetEnabled(uint16_t commandId, bool enabled) = 0;
  virtual void SetChecked(uint16_t commandId, bool checked) = 0;
};

}  // namespace korvane
