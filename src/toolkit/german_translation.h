// Qt's own texts in German. The program's texts are German already, but the windows Qt makes
// by itself (the font choice, the buttons and menus of its standard dialogs, the context menu
// of an entry field) speak English unless Qt's German catalogue is loaded. It comes from
// Debian's qt6-translations-l10n; without it they stay English and the program goes on.
#pragma once

class QCoreApplication;

namespace korvane {

// Loads Qt's German catalogue into the application, which owns it from then on. False when the
// catalogue is not installed.
bool InstallGermanTranslation(QCoreApplication& app);

}  // namespace korvane
