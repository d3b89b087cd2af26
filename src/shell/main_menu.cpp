#include "shell/main_menu.h"

namespace korvane {

namespace {
constexpr MenuLine kSeparator{nullptr, Command{}};
}  // namespace

const std::vector<MenuPopup>& MainMenuLayout() {
  static const std::vector<MenuPopup> layout = {
      {"&Datei",
       {{"&Verzeichnis", Command::Directory},
        {"&Skript-Editor", Command::ScriptEditor},
        kSeparator,
        {"&Info über Korvane", Command::About},
        kSeparator,
        {"&Beenden", Command::Exit}}},
      {"&Wählen", {{"&Wähle", Command::Dial}}},
      {"&Einstellungen",
       {{"&Schnittstelle", Command::PortSettings},
        {"&Modem", Command::ModemSettings},
        {"&Lokales Echo", Command::LocalEcho},
        {"Protokoll-&Datei", Command::CaptureFile},
        {"&Protokollieren", Command::Capture},
        {"&ANSI-Darstellung", Command::AnsiDisplay}}},
      {"&Übertragung",
       {{"&Textdatei senden", Command::SendTextFile},
        {"XModem/CRC &senden", Command::XmodemSend},
        {"XModem/CRC &empfangen", Command::XmodemReceive},
        {"XModem-&1K senden", Command::Xmodem1kSend},
        {"&YModem senden", Command::YmodemSend},
        {"Y&Modem empfangen", Command::YmodemReceive},
        {"&ZModem senden", Command::ZmodemSend},
        {"ZM&odem empfangen", Command::ZmodemReceive},
        {"&Verbindung abbrechen", Command::HangUp}}},
  };
  return layout;
}

}  // namespace korvane
