/*
 * Reaches the transfer menu by opening its left neighbour and pressing Right, chooses the item and
 * hands the path to the file dialog; a popup that does not show ends the command before the item's
 * key is sent.
 */
#include "transfer_menu.h"

#include "program_menu.h"

namespace korvane::testing::e2e {

bool RunTransferMenuCommand(Display* d, const XTest& xtest, Window window, KeySym item,
                            const std::string& path, const std::function<void()>& whileAsked) {
  const Window settings = OpenMenu(d, xtest, window, XK_e);
  if (settings == 0) return false;
  const Window transfer = NextMenu(d, xtest, settings);
  return ChooseItem(d, xtest, transfer, item) && NameFileInDialog(d, xtest, path, whileAsked);
}

}  // namespace korvane::testing::e2e
