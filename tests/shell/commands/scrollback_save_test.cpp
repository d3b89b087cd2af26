#include "shell/commands/scrollback_save.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;
using Message = testing::ScriptedQuestions::Message;

TEST(ScrollbackSaveTest, SavesTheTextToTheChosenFileOrTellsWhyNot) {
  TempDirectory dir;
  testing::ScriptedQuestions questions;
  ScrollbackSave save({questions, [] { return std::string("Gruß\n日本\n"); }});

  // Cancelled: nothing is written, nobody is told.
  EXPECT_FALSE(save.Save());
  EXPECT_EQ(questions.FileMasks(), std::vector<std::string>{"*.TXT"});

  // An existing file is replaced whole; the name comes from the dialog in ANSI.
  TempDirectory::WriteAll(dir.File("r\xC3\xBC"
                                   "ck.txt"),
                          "alt und l\xC3\xA4nger als neu\n");
  questions.QueueFile(
      dir.File("r\xFC"
               "ck.txt"));
  EXPECT_TRUE(save.Save());
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("r\xC3\xBC"
                                            "ck.txt")),
            "Gruß\n日本\n");

  // A folder that is not there.
  const std::string missing = dir.File("fehlt/r.txt");
  questions.QueueFile(missing);
  EXPECT_FALSE(save.Save());
  EXPECT_EQ(questions.Messages(), (std::vector<Message>{{ScrollbackNotSavedText(missing, ENOENT),
                                                         "Fehler", MB_OK | MB_ICONHAND, true}}));
  EXPECT_NE(ScrollbackNotSavedText(missing, ENOENT).find("Der Rückblick kann nicht gespeichert"),
            std::string::npos);
}

}  // namespace
}  // namespace korvane
