#include "shell/main_menu.h"

namespace korvane {

const std::vector<MenuPopup>& MainMenuLayout() {
  static const std::vector<MenuPopup> layout = {
      {"&Datei",
       {{"&Verzeichnis", CommandId(Command::Directory)},
        {"&Skript-Editor", CommandId(Command::ScriptEditor)},
        {nullptr, 0},
        {"&Info über Korvane", CommandId(Command::About)},
        {nullptr, 0},
        {"&Beenden", CommandId(Command::Exit)}}},
      {"&Wählen", {{"&Wähle", CommandId(Command::Dial)}}},
      {"&Einstellungen",
       {{"&Schnittstelle", CommandId(Command::PortSettings)},
        {"&Modem", CommandId(Command::ModemSettings)},
        {"&Lokales Echo", CommandId(Command::LocalEcho)},
        {"Protokoll-&Datei", CommandId(Command::CaptureFile)},
        {"&Protokollieren", CommandId(Command::Capture)}}},
      {"&Übertragung",
       {{"&Textdatei senden", CommandId(Command::SendTextFile)},
        {"XModem/CRC &senden", CommandId(Command::XmodemSend)},
        {"XModem/CRC &empfangen", CommandId(Command::XmodemReceive)},
        {"&Verbindung abbrechen", CommandId(Command::HangUp)}}},
  };
  return layout;
}

void ApplyInitialMenuState(MenuItems& menu) {
  menu.SetEnabled(CommandId(Command::Capture), false);
  menu.SetEnabled(CommandId(Command::HangUp), false);
}

void ApplyPortMenuState(MenuItems& menu, bool portUsable) {
  menu.SetEnabled(CommandId(Command::Directory), portUsable);
  menu.SetEnabled(CommandId(Command::Dial), portUsable);
}

void ApplyLocalEchoCheck(MenuItems& menu, bool localEcho) {
  menu.SetChecked(CommandId(Command::LocalEcho), localEcho);
}

}  // namespace korvane
