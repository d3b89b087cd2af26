// The demo home: made whole in an empty folder, kept from run to run (what the user made or
// changed stays, only what is missing is made again), with the number book pointing at the
// port of the demo system's present run.
#include "demo/demo_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "demo/demo_login.h"
#include "directory/directory_collection.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"
#include "platform/profile.h"
#include "script/script.h"
#include "script/script_file.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane::demo {
namespace {

using testing::ScriptedQuestions;
using testing::TempDirectory;

TEST(DemoHomeTest, IsMadeWholeOnceAndThenKeptWithOnlyTheMissingPartsMadeAgain) {
  TempDirectory home;
  ScriptedQuestions questions;
  const std::string ini = home.File("KORVANE.INI");
  ASSERT_TRUE(PrepareDemoHome(home.Path(), 4711, questions));
  EXPECT_EQ(ReadProfileString("Schnittstellen", "COM1", "", ini), "modem");
  EXPECT_EQ(ReadProfileString("Rufnummern", kDemoNumberKey, "", ini), "127.0.0.1:4711");
  std::unique_ptr<Script> script = LoadScript(home.File("DEMO.SCR"));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->Count(), MakeDemoLoginScript()->Count());
  LoadedDirectory directory = LoadDirectory(DirectoryFilePath(home.Path()));
  ASSERT_EQ(directory.directory->Count(), 1);
  EXPECT_EQ(*directory.directory->At(0).Name(), kDemoEntryName);

  // What the user made: a second entry, a script of their own, COM1 on a device.
  directory.directory->Append(DirectoryEntry::Create("Meine Box", "0301234", "MEIN"));
  ASSERT_TRUE(SaveDirectory(*directory.directory, questions, DirectoryFilePath(home.Path())));
  ASSERT_TRUE(TempDirectory::WriteAll(home.File("MEIN.SCR"), "mine"));
  ASSERT_TRUE(WriteProfileString("Schnittstellen", "COM1", "/dev/ttyUSB0", ini));
  const std::string stored = TempDirectory::ReadAll(DirectoryFilePath(home.Path()));
  std::filesystem::remove(home.File("DEMO.SCR"));

  ASSERT_TRUE(PrepareDemoHome(home.Path(), 4712, questions));
  EXPECT_EQ(TempDirectory::ReadAll(DirectoryFilePath(home.Path())), stored);
  EXPECT_EQ(TempDirectory::ReadAll(home.File("MEIN.SCR")), "mine");
  EXPECT_EQ(ReadProfileString("Schnittstellen", "COM1", "", ini), "/dev/ttyUSB0");
  EXPECT_EQ(ReadProfileString("Rufnummern", kDemoNumberKey, "", ini), "127.0.0.1:4712");
  EXPECT_NE(LoadScript(home.File("DEMO.SCR")), nullptr) << "the missing script is made again";
  EXPECT_TRUE(questions.Messages().empty());
}

}  // namespace
}  // namespace korvane::demo
