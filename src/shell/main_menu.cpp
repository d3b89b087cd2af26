/*
 * Holds the menu bar as one constant table, built at the first call and shared by later ones, so
 * the returned reference stays good until the program's static objects are destroyed.
 */
#include "shell/main_menu.h"

namespace korvane {

namespace {
// The command here is only filler; a separator is told by its null text, so test that before using
// the command.
constexpr MenuLine kSeparator{nullptr, Command{}};
}  // namespace

const std::vector<MenuPopup>& MainMenuLayout() {
  // Mnemonics must differ within a popup, which is why some sit inside the word: "Schri&ft" leaves
  // S to "&Schnittstelle", "D&TR" leaves D to "Protokoll-&Datei".
  static const std::vector<MenuPopup> layout = {
      {"&Datei",
       {{"&Verzeichnis", Command::Directory},
        {"&Skript-Editor", Command::ScriptEditor},
        {"&Rückblick speichern...", Command::SaveScrollback},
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
        {"&ANSI-Darstellung", Command::AnsiDisplay},
        {"&UTF-8", Command::Utf8},
        {"Schri&ft...", Command::FontChoice},
        {"D&TR", Command::Dtr},
        {"&RTS", Command::Rts}}},
      {"&Übertragung",
       {{"&Textdatei senden", Command::SendTextFile},
        {"XModem/CRC &senden", Command::XmodemSend},
        {"XModem/CRC &empfangen", Command::XmodemReceive},
        {"&Break senden", Command::SendBreak},
        {"&Verbindung abbrechen", Command::HangUp}}},
  };
  return layout;
}

}  // namespace korvane
