/*
 * Compares the main menu's layout with a written-out copy, so that a moved, renamed or renumbered
 * item fails a test. Both tests walk the popups of MainMenuLayout and their lines; one keeps
 * texts, order and separators, the other only the set of command ids.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Flattens the layout into one list of strings: a popup becomes its title in brackets, a separator
// "-", an item its text and id, as in "&Wähle=8". Comparing the whole list also catches a lost
// separator or an item that slipped into the next popup.
TEST(MainMenuTest, PopupsItemsAndSeparatorsInOrder) {
  std::vector<std::string> seen;
  for (const MenuPopup& popup : MainMenuLayout()) {
    seen.push_back(std::string("[") + popup.title + "]");
    for (const MenuLine& line : popup.lines) {
      seen.push_back(line.IsSeparator()
                         ? "-"
                         : std::string(line.text) + "=" + std::to_string(CommandId(line.command)));
    }
  }
  // The ids do not follow the menu order, so a new item must not shift the others. The letter
  // after "&" matters too: the end-to-end ending test opens "&Wählen" with Alt+W and then "&Wähle"
  // with W.
  const std::vector<std::string> expected = {"[&Datei]",
                                             "&Verzeichnis=6",
                                             "&Skript-Editor=1",
                                             "&Rückblick speichern...=35",
                                             "-",
                                             "&Info über Korvane=12",
                                             "-",
                                             "&Beenden=24340",
                                             "[&Wählen]",
                                             "&Wähle=8",
                                             "[&Einstellungen]",
                                             "&Schnittstelle=2",
                                             "&Modem=7",
                                             "&Lokales Echo=11",
                                             "Protokoll-&Datei=9",
                                             "&Protokollieren=10",
                                             "&ANSI-Darstellung=16",
                                             "&UTF-8=33",
                                             "Schri&ft...=34",
                                             "D&TR=31",
                                             "&RTS=32",
                                             "[&Übertragung]",
                                             "&Textdatei senden=13",
                                             "XModem/CRC &senden=14",
                                             "XModem/CRC &empfangen=15",
                                             "&Break senden=30",
                                             "&Verbindung abbrechen=5"};
  EXPECT_EQ(seen, expected);
}

TEST(MainMenuTest, CommandFourHasNoItem) {
  std::set<uint16_t> ids;
  for (const MenuPopup& popup : MainMenuLayout()) {
    for (const MenuLine& line : popup.lines) {
      // Separators are left out so that whatever command value such a line carries cannot pass for
      // an item.
      if (!line.IsSeparator()) ids.insert(CommandId(line.command));
    }
  }
  // The command exists in the enum, but no menu line may lead to it.
  EXPECT_EQ(ids.count(CommandId(Command::OffHook)), 0u);
}

}  // namespace
}  // namespace korvane
