// The main window's menu as the rest of the program sees it: items found by their command,
// greyed or enabled, checked or not. The window implements it with one action per command.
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
