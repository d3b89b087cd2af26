/*
 * Checks what the main window keeps from one run to the next. LoadMainWindowState fills the state
 * and the session from the profile and the directory file, and SaveMainWindowState ends the
 * script, closes the capture and writes both files back. What went wrong while loading decides
 * what the save may overwrite, so a test passes the same state through both calls, load first.
 * Each test has a temporary home of its own, and the message boxes are recorded instead of shown.
 */
#include "shell/main_window_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "directory/directory_file.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::ScriptedQuestions;
using testing::TempDirectory;

class MainWindowStateTest : public ::testing::Test {
 protected:
  MainWindowFiles Files() const { return {home.Path(), home.File("KORVANE.INI")}; }

  TempDirectory home;
  // Local echo lives here and not in MainWindowState, so load and save must be given the same
  // session for the Echo key to survive.
  SessionState session;
  ScriptedQuestions questions;
};

TEST_F(MainWindowStateTest, AFirstRunWritesTheDefaultsAndAnEmptyDirectory) {
  MainWindowState state;
  LoadMainWindowState(Files(), session, questions, state);
  EXPECT_EQ(state.InitString, "ATE");
  EXPECT_EQ(state.DialPrefix, "ATDP");
  EXPECT_TRUE(session.LocalEcho);
  ASSERT_NE(state.Directory, nullptr);
  EXPECT_EQ(state.Directory->Count(), 0);

  // The last argument is the callback that ends a running script; here there is none to end.
  SaveMainWindowState(state, session, questions, Files(), {});
  EXPECT_EQ(TempDirectory::ReadAll(home.File("KORVANE.INI")),
            "[Korvane]\nWähl-Präfix=ATDP\nModem-Init=ATE\nEcho=J\nTerminal=TTY\n"
            "Zeichensatz=CP437\nProtokoll-Zeitstempel=N\n");
  // A directory without entries is still written, as a file of eight bytes, and not skipped.
  EXPECT_EQ(TempDirectory::ReadAll(home.File("KORVANE.STM")).size(), 8u);
  // The save gives up the directory, so whoever still needs its entries must read them before this
  // call.
  EXPECT_EQ(state.Directory, nullptr);
  // Files that are simply missing are a normal first run and bring no warning, unlike files that
  // are there but cannot be read.
  EXPECT_TRUE(questions.Messages().empty());
}

TEST_F(MainWindowStateTest, ProfileValuesComeInAndGoBackAsChanged) {
  TempDirectory::WriteAll(home.File("KORVANE.INI"),
                          "[Korvane]\nModem-Init=ATZ\nWähl-Präfix=ATDT\nEcho=j\nTerminal=ANSI\n"
                          "Zeichensatz=utf-8\nProtokoll-Zeitstempel=J\nSchrift=Mono Sans\n"
                          "Schriftgröße=14\n");
  MainWindowState state;
  LoadMainWindowState(Files(), session, questions, state);
  EXPECT_EQ(state.InitString, "ATZ");
  EXPECT_EQ(state.DialPrefix, "ATDT");
  // Only the capital J is taken as yes here: "Echo=j" turns the echo off, and the save below
  // writes "Echo=N" although the test never changed it. The character set is more lenient, since
  // "utf-8" in small letters is understood.
  EXPECT_FALSE(session.LocalEcho);
  EXPECT_TRUE(state.AnsiDisplay);
  EXPECT_TRUE(state.Display.Utf8);
  EXPECT_TRUE(state.Display.CaptureTimestamps);
  EXPECT_EQ(state.Display.FontFace, "Mono Sans");
  EXPECT_EQ(state.Display.FontSize, 14);
  state.InitString = "AT&F";
  state.AnsiDisplay = false;
  state.Display.Utf8 = false;
  state.Display.FontSize = 9;
  SaveMainWindowState(state, session, questions, Files(), {});
  // The keys keep the order the file had, Modem-Init before Wähl-Präfix, while a newly made
  // profile has them the other way round. Values are thus replaced in place, and the untouched
  // ones, such as the font face, come back unchanged.
  EXPECT_EQ(TempDirectory::ReadAll(home.File("KORVANE.INI")),
            "[Korvane]\nModem-Init=AT&F\nWähl-Präfix=ATDT\nEcho=N\nTerminal=TTY\n"
            "Zeichensatz=CP437\nProtokoll-Zeitstempel=J\nSchrift=Mono Sans\nSchriftgröße=9\n");

  // A size no font has drops the face: the system's fixed font again, and the keys go.
  TempDirectory::WriteAll(home.File("KORVANE.INI"), "[Korvane]\nSchrift=Mono\nSchriftgröße=900\n");
  MainWindowState again;
  LoadMainWindowState(Files(), session, questions, again);
  EXPECT_TRUE(again.Display.FontFace.empty());
  SaveMainWindowState(again, session, questions, Files(), {});
  EXPECT_EQ(TempDirectory::ReadAll(home.File("KORVANE.INI")).find("Schrift="), std::string::npos);
}

TEST_F(MainWindowStateTest, TheEndEndsTheScriptBeforeTheDirectoryAndClosesTheCapture) {
  MainWindowState state;
  LoadMainWindowState(Files(), session, questions, state);
  ASSERT_TRUE(state.Capture.LogFile.Open(home.File("empty.log")));
  int dummy_script = 0;
  // The pointer only has to be non-null. An int stands behind it, so nothing called from here may
  // look into the script.
  session.ActiveScript = reinterpret_cast<Script*>(&dummy_script);
  bool directoryThereAtEnd = false;
  SaveMainWindowState(state, session, questions, Files(), [&] {
    // Looks at the moment the script ends: the directory must still be in memory and its file not
    // yet written. If the save came first, the pointer would be null or KORVANE.STM would already
    // exist.
    directoryThereAtEnd = state.Directory != nullptr && !home.Exists("KORVANE.STM");
    // Also keeps the session, which outlives this test body, from pointing at the local int.
    session.ActiveScript = nullptr;
  });
  EXPECT_TRUE(directoryThereAtEnd);
  EXPECT_FALSE(state.Capture.LogFile.IsOpen());
  EXPECT_FALSE(home.Exists("empty.log"));  // nothing was captured
}

TEST_F(MainWindowStateTest, ADamagedDirectoryIsCopiedAsideAndTheUserIsToldOnce) {
  // Two entries; the second one's type id is bad.
  const std::vector<uint8_t> damaged = {0xE9, 0x03, 0x02, 0x00, 0x14, 0x00, 0x0A, 0x00, 0xE8, 0x03,
                                        0x03, 0x00, 'B',  'o',  'x',  0x00, 0x00, 0x00, 0x00, 0x77,
                                        0x77, 0x01, 0x00, 'Q',  0x00, 0x00, 0x00, 0x00};
  home.WriteFile("KORVANE.STM", damaged);
  MainWindowState state;
  LoadMainWindowState(Files(), session, questions, state);
  // Reading keeps the whole entries that come before the damage, so one of the two is left.
  EXPECT_EQ(state.Directory->Count(), 1);
  EXPECT_EQ(home.ReadFile("KORVANE.STM.defekt"), damaged);
  using Message = ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{
                {DamagedDirectoryText(1, home.File("KORVANE.STM.defekt")), "Achtung", 48, false}}));

  // The end writes the one entry; the copy keeps what the damaged file held.
  SaveMainWindowState(state, session, questions, Files(), {});
  EXPECT_EQ(home.ReadFile("KORVANE.STM.defekt"), damaged);
  EXPECT_EQ(questions.Messages().size(), 1u);
}

// With no copy possible, the damaged file is the only record of the lost entries, so the save must
// leave it alone even if that costs the user's changes. The second message appears only when there
// were changes to lose.
TEST_F(MainWindowStateTest, ADirectoryThatCannotBeReadWholeNorCopiedIsKeptAndLostChangesAreTold) {
  const std::vector<uint8_t> damaged = {0xE9, 0x03, 0x02, 0x00, 0x14, 0x00, 0x0A,
                                        0x00, 0xE8, 0x03, 0x03, 0x00, 'B',  'o',
                                        'x',  0x00, 0x00, 0x00, 0x00, 0x77, 0x77};
  const std::string path = home.File("KORVANE.STM");
  // Every name a copy could take is taken, whoever runs the test (root writes anywhere).
  home.WriteFile("KORVANE.STM.defekt", {});
  // Relies on a copy never replacing an existing file. The loop has to take every name the program
  // tries; if that range grew past 1000, "KORVANE.STM.defekt-1001" would be free, the copy would
  // succeed and the expected messages would no longer fit.
  for (int n = 2; n <= 1000; ++n) home.WriteFile("KORVANE.STM.defekt-" + std::to_string(n), {});
  using Message = ScriptedQuestions::Message;
  struct Case {
    const char* what;
    bool folder;  // a folder of that name, which cannot even be opened; else the damaged file
    bool changed;
  } const cases[] = {{"damaged, unchanged", false, false},
                     {"damaged, changed", false, true},
                     {"not to be opened, changed", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before leaves a file or a folder under this name, and remove_all clears either.
    std::filesystem::remove_all(path);
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      home.WriteFile("KORVANE.STM", damaged);
    }
    // A new recorder for each round, so that messages of earlier cases do not count.
    ScriptedQuestions asked;
    MainWindowState state;
    LoadMainWindowState(Files(), session, asked, state);
    // Even when nothing could be read there is a directory object, empty but usable, which the
    // Append below depends on.
    ASSERT_EQ(state.Directory->Count(), c.folder ? 0 : 1);
    if (c.changed) state.Directory->Append(DirectoryEntry::Create("Neu", "42", std::nullopt));
    SaveMainWindowState(state, session, asked, Files(), {});
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(path));
    } else {
      EXPECT_EQ(home.ReadFile("KORVANE.STM"), damaged);
    }
    // The load's warning comes first, the save's error second. For "damaged, changed" that means
    // DamagedDirectoryText with one entry kept and no copy path, followed by kDirectoryNotSaved;
    // the unchanged case stops after the warning.
    std::vector<Message> expected = {
        {c.folder ? UnreadableDirectoryText(path, EISDIR) : DamagedDirectoryText(1, std::nullopt),
         "Achtung", 48, false}};
    if (c.changed) expected.push_back({std::string(kDirectoryNotSaved), "Fehler", 16, false});
    EXPECT_EQ(asked.Messages(), expected);
  }
}

TEST_F(MainWindowStateTest, AProfileThatIsThereButCannotBeReadIsToldAndKept) {
  // A folder in the profile's place fails with EISDIR for any user, whereas removed permissions
  // would not stop root.
  std::filesystem::create_directory(home.File("KORVANE.INI"));
  MainWindowState state;
  LoadMainWindowState(Files(), session, questions, state);
  EXPECT_EQ(state.InitString, "ATE");  // the defaults
  using Message = ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{
                {UnreadableProfileText(home.File("KORVANE.INI"), EISDIR), "Achtung", 48, false}}));
  ::testing::internal::CaptureStderr();
  SaveMainWindowState(state, session, questions, Files(), {});
  // A failed write would be reported on stderr, as the next test shows, so silence means that the
  // save did not try.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing is tried on it";
  EXPECT_TRUE(std::filesystem::is_directory(home.File("KORVANE.INI")));
}

TEST_F(MainWindowStateTest, AProfileThatCannotBeWrittenIsReportedOnStderr) {
  // Folders that cannot be made, whoever runs the test: a plain file stands where they go.
  ASSERT_TRUE(TempDirectory::WriteAll(home.File("plain"), "x"));
  const MainWindowFiles files{home.File("plain/"), home.File("plain/KORVANE.INI")};
  MainWindowState state;
  // Loading stays quiet here: a path below a plain file counts as missing and not as unreadable,
  // which is why the only message found at the end comes from the save.
  LoadMainWindowState(files, session, questions, state);
  ::testing::internal::CaptureStderr();
  SaveMainWindowState(state, session, questions, files, {});
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Only the path has to appear in the report; its wording is left open.
  EXPECT_NE(said.find(files.profile), std::string::npos) << said;
  // The directory could not be created either, and says so in the program's message box.
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(questions.Messages()[0].text, "Fehler beim Erzeugen der Verzeichnisdatei!");
}

}  // namespace
}  // namespace korvane
