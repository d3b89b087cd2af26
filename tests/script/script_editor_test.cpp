// The editor's commands with a scripted user: open, save and save as through the file dialog,
// the question about unsaved changes when the editor closes (or another file is opened), the
// failures the user is told about, and the drag that replaces a statement. Files go into a
// temporary folder.
#include "script/script_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "script/script_file.h"
#include "script/script_test_fixture.h"
#include "script/statement_value.h"
#include "support/scripted_questions.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::kLoginScript;
using testing::ScriptedQuestions;
using Message = ScriptedQuestions::Message;
using K = StatementKind;

const Message kChangedQuestion{"Skript verändert!\rSpeichern?", "Achtung", 0x23, true};
const Message kNotAScript{"Script-Fehler", "Fehler", 0x10, true};

class ScriptEditorTest : public testing::ScriptFileTest {
 protected:
  // Builds the login script the way a user does: five rows by the Insert key, a command
  // dropped on each, and the values typed into the value dialog.
  void BuildLoginScript() {
    const struct {
      K kind;
      const char* value;
    } rows[] = {{K::WAITFOR, "login:"},
                {K::PUTSTR, "gast"},
                {K::DELAY, "2000"},
                {K::STARTLOG, "sitzung.log"},
                {K::STOPLOG, ""}};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(list.InsertEmpty(300));
    for (int i = 0; i < 5; ++i) {
      editor.StartDrag(rows[i].kind, 40, 20);
      editor.MoveDrag(30, 30);
      ASSERT_TRUE(editor.EndDrag(i));
      ASSERT_TRUE(ApplyValueEntry(list.CurrentScript().At(i), rows[i].value));
    }
  }

  static std::unique_ptr<Script> ModelLoginScript() {
    auto script = std::make_unique<Script>();
    script->Append(std::make_unique<ScriptStatement>(K::WAITFOR, 0, "login:"));
    script->Append(std::make_unique<ScriptStatement>(K::PUTSTR, 0, "gast"));
    script->Append(std::make_unique<ScriptStatement>(K::DELAY, 2000));
    script->Append(std::make_unique<ScriptStatement>(K::STARTLOG, 0, "sitzung.log"));
    script->Append(std::make_unique<ScriptStatement>(K::STOPLOG));
    return script;
  }

  WorkSpace list;
  ScriptedQuestions questions;
  ScriptEditor editor{list, questions};
};

TEST_F(ScriptEditorTest, ALoginScriptBuiltSavedAndReopenedIsTheModelsFile) {
  EXPECT_EQ(editor.Title(), "Skript-Editor");
  BuildLoginScript();
  questions.QueueFile(dir_.File("login.scr"));
  ASSERT_EQ(editor.Save(), ScriptEditor::SaveResult::Saved);  // unnamed: the dialog asks
  EXPECT_EQ(questions.FileMasks(), std::vector<std::string>{"*.SCR"});
  EXPECT_EQ(editor.Title(), "Skript - [" + dir_.File("login.scr") + "]");
  EXPECT_EQ(dir_.ReadFile("login.scr"), Saved(*ModelLoginScript()));
  EXPECT_TRUE(editor.MayClose());
  EXPECT_TRUE(questions.Messages().empty());

  // Reopened in a new editor, changed and saved into its file without a dialog.
  WorkSpace again;
  ScriptEditor second(again, questions);
  questions.QueueFile(dir_.File("login.scr"));
  ASSERT_TRUE(second.Open());
  ASSERT_EQ(again.Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(again.CurrentScript().At(i), ModelLoginScript()->At(i));
  EXPECT_FALSE(again.Changed());
  ASSERT_TRUE(ApplyValueEntry(again.CurrentScript().At(1), "gast2"));
  EXPECT_TRUE(again.Changed());
  ASSERT_EQ(second.Save(), ScriptEditor::SaveResult::Saved);
  EXPECT_EQ(questions.FileMasks().size(), 2u);
  EXPECT_FALSE(again.Changed());
  auto loaded = LoadScript(dir_.File("login.scr"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->At(1).Text(), "gast2");
}

TEST_F(ScriptEditorTest, AnEmptyScriptIsNeverWritten) {
  EXPECT_EQ(editor.Save(), ScriptEditor::SaveResult::Empty);
  EXPECT_EQ(editor.SaveAs(), ScriptEditor::SaveResult::Empty);
  EXPECT_TRUE(questions.FileMasks().empty());
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(ScriptEditorTest, CancellingSaveAsChangesNothing) {
  list.InsertEmpty(300);
  EXPECT_EQ(editor.SaveAs(), ScriptEditor::SaveResult::Cancelled);
  EXPECT_EQ(list.FileName(), "");
  EXPECT_EQ(editor.Title(), "Skript-Editor");
  EXPECT_TRUE(list.Changed());
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(ScriptEditorTest, AFailedSaveSaysSoAndKeepsTheOldFileTheNameAndTheChanges) {
  list.InsertEmpty(300);
  questions.QueueFile(dir_.File("a.scr"));
  ASSERT_EQ(editor.SaveAs(), ScriptEditor::SaveResult::Saved);
  const Bytes before = dir_.ReadFile("a.scr");
  list.InsertEmpty(300);

  // Save as into a folder that does not exist: the name stays the old one.
  const std::string nowhere = dir_.File("gibt-es-nicht/b.scr");
  questions.QueueFile(nowhere);
  EXPECT_EQ(editor.SaveAs(), ScriptEditor::SaveResult::Failed);
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(
      questions.Messages()[0],
      (Message{"Skript-Datei kann nicht gespeichert werden: " + nowhere, "Fehler", 0x10, true}));
  EXPECT_EQ(list.FileName(), dir_.File("a.scr"));
  EXPECT_TRUE(list.Changed());
  EXPECT_EQ(dir_.ReadFile("a.scr"), before);

  // Save into a file that has become a folder in the meantime: the folder stays.
  ASSERT_EQ(std::remove(dir_.File("a.scr").c_str()), 0);
  ASSERT_EQ(mkdir(dir_.File("a.scr").c_str(), 0700), 0);
  EXPECT_EQ(editor.Save(), ScriptEditor::SaveResult::Failed);
  EXPECT_EQ(questions.Messages().size(), 2u);
  EXPECT_TRUE(list.Changed());

  // The close check still asks; Yes tries again, fails again, and the editor stays open.
  questions.QueueAnswer(IDYES);
  EXPECT_FALSE(editor.MayClose());
  EXPECT_EQ(questions.Messages()[2], kChangedQuestion);
  EXPECT_EQ(questions.Messages().size(), 4u);
}

TEST_F(ScriptEditorTest, TheCloseCheckAsksOnlyAboutChangesAndFollowsTheAnswer) {
  EXPECT_TRUE(editor.MayClose());  // a new editor asks nothing
  EXPECT_TRUE(questions.Messages().empty());

  const struct {
    const char* what;
    bool named;
    int16_t answer;
    std::optional<std::string> file;  // what the save-as dialog answers
    bool closes;
    bool written;
  } cases[] = {
      {"No: the changes go", false, IDNO, {}, true, false},
      {"Cancel: the editor stays", true, IDCANCEL, {}, false, false},
      {"Yes with a file: saved into it", true, IDYES, {}, true, true},
      {"Yes without a file: saved as", false, IDYES, "neu.scr", true, true},
      {"Yes, then the dialog cancelled: the editor stays", false, IDYES, {}, false, false},
      {"an answer of no button: the editor stays", true, 0, {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDirectory dir;
    WorkSpace changed;
    ScriptEditor closing(changed, questions);
    questions.Clear();
    if (c.named) changed.SetFileName(dir.File("alt.scr"));
    changed.InsertEmpty(300);
    questions.QueueAnswer(c.answer);
    if (c.file) questions.QueueFile(dir.File(*c.file));
    EXPECT_EQ(closing.MayClose(), c.closes);
    ASSERT_FALSE(questions.Messages().empty());
    EXPECT_EQ(questions.Messages()[0], kChangedQuestion);
    EXPECT_EQ(!dir.Names().empty(), c.written);
    EXPECT_EQ(changed.Changed(), !c.written);
  }
}

TEST_F(ScriptEditorTest, OpeningAFileThatIsNoScriptSaysSoAndKeepsTheScript) {
  list.InsertEmpty(300);
  list.SetFileName(dir_.File("mein.scr"));
  list.TakeFingerprint();
  const uint32_t fingerprint = list.SavedFingerprint();

  mkdir(dir_.File("ordner.scr").c_str(), 0700);
  dir_.WriteFile("kurz.scr", Bytes(kLoginScript.begin(), kLoginScript.end() - 3));
  dir_.WriteFile("stm.scr", {0xE9, 0x03, 0x00, 0x00, 0x0A, 0x00, 0x05, 0x00});
  Bytes badKind = kLoginScript;
  badKind[10] = 9;
  dir_.WriteFile("art.scr", badKind);
  for (const char* name : {"ordner.scr", "kurz.scr", "stm.scr", "art.scr", "fehlt.scr"}) {
    SCOPED_TRACE(name);
    questions.Clear();
    questions.QueueFile(dir_.File(name));
    EXPECT_FALSE(editor.Open());
    EXPECT_EQ(questions.Messages(), std::vector<Message>{kNotAScript});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FileName(), dir_.File("mein.scr"));
    EXPECT_EQ(list.SavedFingerprint(), fingerprint);
  }
}

TEST_F(ScriptEditorTest, OpeningAsksAboutUnsavedChangesFirst) {
  dir_.WriteFile("login.scr", kLoginScript);
  list.InsertEmpty(300);

  questions.QueueAnswer(IDCANCEL);
  EXPECT_FALSE(editor.Open());
  EXPECT_TRUE(questions.FileMasks().empty());  // no file dialog after Cancel
  EXPECT_EQ(list.Count(), 1);

  questions.QueueAnswer(IDNO);
  questions.QueueFile(dir_.File("login.scr"));
  EXPECT_TRUE(editor.Open());
  EXPECT_EQ(list.CurrentScript().At(0).Text(), "login:");
  EXPECT_EQ(editor.Title(), "Skript - [" + dir_.File("login.scr") + "]");
  EXPECT_EQ(questions.Messages().size(), 2u);

  // Unchanged: no question, and a cancelled dialog keeps the script.
  EXPECT_FALSE(editor.Open());
  EXPECT_EQ(questions.Messages().size(), 2u);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ScriptEditorTest, ADragReplacesOnlyWhereItEndsOnAStatement) {
  list.InsertEmpty(300);
  ASSERT_TRUE(ApplyValueEntry(list.CurrentScript().At(0), "alt"));
  EXPECT_FALSE(editor.EndDrag(0));  // no drag running
  EXPECT_EQ(list.CurrentScript().At(0).Text(), "alt");

  editor.StartDrag(K::PUTSTR, 12, 40);
  EXPECT_TRUE(editor.Dragging());
  EXPECT_EQ(editor.DragX(), 12);
  editor.MoveDrag(100, 120);
  EXPECT_EQ(editor.DragY(), 120);
  EXPECT_FALSE(editor.EndDrag(WorkSpace::kNoStatement));
  EXPECT_FALSE(editor.Dragging());
  EXPECT_EQ(list.CurrentScript().At(0).Kind(), K::EMPTY);

  editor.StartDrag(K::PUTSTR, 12, 40);
  EXPECT_TRUE(editor.EndDrag(0));
  EXPECT_EQ(list.CurrentScript().At(0), ScriptStatement(K::PUTSTR));
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace korvane
