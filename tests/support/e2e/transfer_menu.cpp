#include "transfer_menu.h"

namespace korvane::testing::e2e {

bool RunTransferMenuCommand(Display* d, const XTest& xtest, Window window, KeySym item,
                            const std::string& path, const std::function<void()>& whileAsked) {
  Focus(d, xtest, window);
  const Window settings = OpenMenu(d, xtest, XK_e);
  if (settings == 0 || NextMenu(d, xtest, settings) == 0) return false;
  TapAndSettle(d, xtest, item);
  Window dialog = 0;
  WaitFor([&] { return (dialog = FindWindow(d, "Dateiwahl")) != 0; }, 10000);
  if (dialog == 0) return false;
  if (whileAsked) whileAsked();
  Focus(d, xtest, dialog);
  TapAndSettle(d, xtest, XK_a, XK_Control_L);
  if (!TypeText(d, xtest, path)) return false;
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "Dateiwahl") == 0; }, 5000);
}

}  // namespace korvane::testing::e2e
