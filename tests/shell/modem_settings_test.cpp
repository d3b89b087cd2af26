/*
 * Checks how LoadModemSettings reads KORVANE.INI and how SaveModemSettings writes it back, with a
 * fresh temporary directory for each test. Most tests write a small file, load it and compare
 * fields; those that save also look at the file's text or load it again, so that both directions
 * have to agree.
 */
#include "shell/modem_settings.h"

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(ModemSettingsTest, MissingFileGivesDefaultsAndSaveWritesThemInOrder) {
  TempDirectory dir;
  const std::string file = dir.File("KORVANE.INI");
  const ModemSettings loaded = LoadModemSettings(file);
  EXPECT_EQ(loaded.InitString, "ATE");
  EXPECT_EQ(loaded.DialPrefix, "ATDP");
  EXPECT_TRUE(loaded.LocalEcho);

  ASSERT_TRUE(SaveModemSettings(loaded, file));
  // The whole text is compared, which fixes the order of the keys and shows that a default grid
  // adds no line.
  EXPECT_EQ(TempDirectory::ReadAll(file),
            "[Korvane]\nWähl-Präfix=ATDP\nModem-Init=ATE\nEcho=J\nTerminal=TTY\n");
}

TEST(ModemSettingsTest, EchoCountsOnlyAnUpperCaseJ) {
  // Only the first character decides, and its case matters: "Ja" is on, "j" is off. An empty value
  // is off too, although a missing file gives echo on.
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"J", true}, {"Ja", true}, {"j", false}, {"N", false}, {"", false}};
  TempDirectory dir;
  const std::string file = dir.File("KORVANE.INI");
  for (const auto& c : cases) {
    TempDirectory::WriteAll(file, std::string("[Korvane]\nEcho=") + c.value + "\n");
    EXPECT_EQ(LoadModemSettings(file).LocalEcho, c.on) << c.value;
  }
}

TEST(ModemSettingsTest, RoundTripKeepsOtherLinesAndCutsLongValues) {
  TempDirectory dir;
  const std::string file = dir.File("KORVANE.INI");
  TempDirectory::WriteAll(
      file, "[Schnittstellen]\nCOM1=/dev/ttyUSB0\n[Korvane]\nModem-Init=" + std::string(90, 'I') +
                "\nWähl-Präfix=ATDT0123456789\nEcho=N\n");
  ModemSettings s = LoadModemSettings(file);
  // The 90 characters are cut to 79, and the 14 of "ATDT0123456789" to 9, giving "ATDT01234".
  EXPECT_EQ(s.InitString, std::string(79, 'I'));
  EXPECT_EQ(s.DialPrefix, "ATDT01234");
  EXPECT_FALSE(s.LocalEcho);

  s.InitString = "AT&F";
  s.DialPrefix = "ATDT";
  s.LocalEcho = true;
  ASSERT_TRUE(SaveModemSettings(s, file));
  const ModemSettings again = LoadModemSettings(file);
  EXPECT_EQ(again.InitString, "AT&F");
  EXPECT_EQ(again.DialPrefix, "ATDT");
  EXPECT_TRUE(again.LocalEcho);
  // The section [Schnittstellen] holds no modem setting, yet saving must leave its line in place.
  EXPECT_NE(TempDirectory::ReadAll(file).find("COM1=/dev/ttyUSB0"), std::string::npos);
}

TEST(ModemSettingsTest, TheTerminalKeyChoosesTheDisplayAndIsWrittenBack) {
  TempDirectory dir;
  const std::string file = dir.File("KORVANE.INI");
  // Unlike the echo key, this one ignores case but needs the whole word: "ansi" counts, "ANSI-BBS"
  // does not.
  const struct {
    const char* line;
    bool ansi;
  } cases[] = {{"Terminal=ANSI", true},
               {"Terminal=ansi", true},
               {"Terminal=TTY", false},
               {"Terminal=ANSI-BBS", false},
               {"", false}};
  for (const auto& c : cases) {
    TempDirectory::WriteAll(file, std::string("[Korvane]\n") + c.line + "\n");
    EXPECT_EQ(LoadModemSettings(file).AnsiDisplay, c.ansi) << c.line;
  }
  ModemSettings s;
  // Both rounds save to the same file, so the second must replace the ANSI line of the first for
  // the load to give false.
  for (bool ansi : {true, false}) {
    s.AnsiDisplay = ansi;
    ASSERT_TRUE(SaveModemSettings(s, file));
    EXPECT_NE(TempDirectory::ReadAll(file).find(ansi ? "Terminal=ANSI\n" : "Terminal=TTY\n"),
              std::string::npos);
    EXPECT_EQ(LoadModemSettings(file).AnsiDisplay, ansi);
  }
}

// The ANSI display's grid comes from "ANSI-Raster" and stays in the file as the user wrote it.
TEST(ModemSettingsTest, TheGridKeyIsReadAndLeftAsItIs) {
  TempDirectory dir;
  const std::string file = dir.File("KORVANE.INI");
  // The file does not exist yet, so this is the default grid.
  EXPECT_EQ(LoadModemSettings(file).Grid, AnsiGrid{});
  TempDirectory::WriteAll(file, "[Korvane]\nANSI-Raster=Fenster\n");
  EXPECT_TRUE(LoadModemSettings(file).Grid.followWindow);
  TempDirectory::WriteAll(file, "[Korvane]\nANSI-Raster=132x43\n");
  ModemSettings s = LoadModemSettings(file);
  // The comparison covers the whole grid, so fields not named here must have their default values.
  EXPECT_EQ(s.Grid, (AnsiGrid{.columns = 132, .rows = 43}));
  ASSERT_TRUE(SaveModemSettings(s, file));
  EXPECT_NE(TempDirectory::ReadAll(file).find("ANSI-Raster=132x43\n"), std::string::npos);
}

}  // namespace
}  // namespace korvane
