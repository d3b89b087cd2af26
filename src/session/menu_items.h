// The main window's menu items, found by their command, greyed or enabled, checked or not: what
// the menu state (menu_state.h) shows its rules through. The window implements it with one
// action per command; nothing else sets the items.
#pragma once

#include "session/command.h"

namespace korvane {

class MenuItems {
 public:
  virtual ~MenuItems() = default;
  virtual void SetEnabled(Command command, bool enabled) = 0;
  virtual void SetChecked(Command command, bool checked) = 0;
};

}  // namespace korvane
