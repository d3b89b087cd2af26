// The statement list without a display: which statement a point hits, the selection by
// presses, the Insert and Delete keys around the selection and at the ends, the first row
// (TopIndex) after each of them and for a given height, and the drop that replaces.
#include "script/work_space.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvane {
namespace {

// A list of `count` statements, WAITFOR "0", WAITFOR "1", ..., so that each one is known by
// its text.
std::unique_ptr<WorkSpace> ListOf(int count) {
  auto list = std::make_unique<WorkSpace>();
  auto script = std::make_unique<Script>();
  for (int i = 0; i < count; ++i) {
    script->Append(std::make_unique<ScriptStatement>(StatementKind::WAITFOR, 0, std::to_string(i)));
  }
  list->Own(std::move(script));
  return list;
}

std::string TextAt(const WorkSpace& list, int index) {
  return list.CurrentScript().At(index).Text().value_or("none");
}

TEST(WorkSpaceTest, HitTestFindsOnlyTheStatementBoxes) {
  const struct {
    int top, x, y, hit;
    const char* where;
  } cases[] = {
      {0, 10, 11, 0, "top-left corner of the first box"},
      {0, 48, 47, 0, "bottom-right corner of the first box"},
      {0, 30, 75, 1, "second box"},
      {0, 9, 30, -1, "left of the column"},
      {0, 49, 30, -1, "right of the box"},
      {0, 30, 10, -1, "on the box's top edge line"},
      {0, 30, 48, -1, "just below the box"},
      {0, 30, 60, -1, "on the connector"},
      {0, 30, 70, -1, "the top edge line of the second row"},
      {0, 80, 40, -1, "in the value box"},
      {0, 30, 135, -1, "a row below the last statement"},
      {0, 30, 5, -1, "above the first row"},
      {1, 30, 30, 1, "first row after scrolling"},
      {1, 30, 75, -1, "second row after scrolling: nothing there"},
  };
  for (const auto& c : cases) {
    auto list = ListOf(2);
    list->SetTopIndex(c.top);
    EXPECT_EQ(list->HitTest(c.x, c.y), c.hit) << c.where;
  }
  EXPECT_EQ(WorkSpace().HitTest(30, 30), WorkSpace::kNoStatement) << "an empty script";
}

TEST(WorkSpaceTest, APressSelectsWhenNothingIsSelectedAndOtherwiseOnlyDeselects) {
  auto list = ListOf(3);
  EXPECT_FALSE(list->Press(30, 50));  // between the boxes
  EXPECT_FALSE(list->HasSelection());

  EXPECT_TRUE(list->Press(30, 75));
  EXPECT_EQ(list->SelectedIndex(), 1);
  EXPECT_TRUE(list->Press(30, 135));  // another statement: the selection only goes
  EXPECT_FALSE(list->HasSelection());
  EXPECT_TRUE(list->Press(30, 135));
  EXPECT_EQ(list->SelectedIndex(), 2);
  EXPECT_TRUE(list->Press(30, 135));  // the same one again
  EXPECT_FALSE(list->HasSelection());

  // A double click selects nothing and names the statement whose value is to be edited.
  list->Press(30, 30);
  EXPECT_EQ(list->DoubleClick(30, 75), 1);
  EXPECT_FALSE(list->HasSelection());
  EXPECT_EQ(list->DoubleClick(100, 75), WorkSpace::kNoStatement);
}

TEST(WorkSpaceTest, ABorrowedScriptIsReadOnly) {
  Script running;
  running.Append(std::make_unique<ScriptStatement>(StatementKind::DELAY, 100));
  WorkSpace list;
  list.Borrow(running);
  EXPECT_TRUE(list.ReadOnly());
  EXPECT_FALSE(list.Press(30, 30));
  EXPECT_EQ(list.DoubleClick(30, 30), WorkSpace::kNoStatement);
  EXPECT_FALSE(list.InsertEmpty(300));
  EXPECT_FALSE(list.Replace(0, StatementKind::EMPTY));
  EXPECT_EQ(running.Count(), 1);
  EXPECT_EQ(&list.CurrentScript(), &running);
}

TEST(WorkSpaceTest, InsertPutsAnEmptyStatementBeforeTheSelectionOrAtTheEnd) {
  WorkSpace empty;
  ASSERT_TRUE(empty.InsertEmpty(300));
  ASSERT_EQ(empty.Count(), 1);
  EXPECT_EQ(empty.CurrentScript().At(0), ScriptStatement());
  EXPECT_EQ(empty.TopIndex(), 0);

  auto list = ListOf(5);
  list->Press(30, 10 + 60 * 3 + 5);
  ASSERT_EQ(list->SelectedIndex(), 3);
  ASSERT_TRUE(list->InsertEmpty(300));
  EXPECT_EQ(list->Count(), 6);
  EXPECT_EQ(list->CurrentScript().At(3).Kind(), StatementKind::EMPTY);
  EXPECT_EQ(TextAt(*list, 4), "3");
  EXPECT_FALSE(list->HasSelection());

  // Without a selection: at the end.
  ASSERT_TRUE(list->InsertEmpty(300));
  EXPECT_EQ(list->CurrentScript().At(6).Kind(), StatementKind::EMPTY);
  EXPECT_EQ(TextAt(*list, 5), "4");
}

TEST(WorkSpaceTest, AppendingScrollsTheNewStatementIntoTheLastCompleteRow) {
  const struct {
    int height, count, top, topAfter;
  } cases[] = {
      {300, 6, 0, 2},                  // six rows in view: the seventh statement scrolls by two
      {300, 5, 3, 1}, {300, 3, 0, 0},  // room enough
      {360, 4, 3, 0},                  // the rule would give -1: the first row stays on a statement
      {59, 1, 0, 1},                   // one row in view: the new statement is the first row
  };
  for (const auto& c : cases) {
    auto list = ListOf(c.count);
    list->SetTopIndex(c.top);
    ASSERT_EQ(list->TopIndex(), c.top);
    ASSERT_TRUE(list->InsertEmpty(c.height));
    EXPECT_EQ(list->TopIndex(), c.topAfter)
        << c.count << " statements, height " << c.height << ", top " << c.top;
  }
}

TEST(WorkSpaceTest, AFullScriptTakesNoFurtherStatement) {
  auto list = std::make_unique<WorkSpace>();
  for (int i = 0; i < ObjectCollection::kMaxCount; ++i)
    list->CurrentScript().Append(std::make_unique<ScriptStatement>());
  EXPECT_FALSE(list->InsertEmpty(300));
  list->Press(30, 30);
  EXPECT_FALSE(list->InsertEmpty(300));
  EXPECT_EQ(list->Count(), ObjectCollection::kMaxCount);
  EXPECT_TRUE(list->HasSelection());
}

TEST(WorkSpaceTest, DeleteFreesTheSelectedStatementAndKeepsTheFirstRowOnTheScript) {
  auto list = ListOf(3);
  EXPECT_FALSE(list->DeleteSelected());  // no selection
  EXPECT_EQ(list->Count(), 3);

  list->SetTopIndex(2);
  list->Press(30, 30);  // the first row shows statement 2
  ASSERT_EQ(list->SelectedIndex(), 2);
  ASSERT_TRUE(list->DeleteSelected());
  EXPECT_EQ(list->Count(), 2);
  EXPECT_FALSE(list->HasSelection());
  EXPECT_EQ(list->TopIndex(), 1);
  EXPECT_EQ(list->ScrollMax(), 1);

  list->SetTopIndex(0);
  list->Press(30, 30);
  ASSERT_TRUE(list->DeleteSelected());
  EXPECT_EQ(TextAt(*list, 0), "1");
  list->Press(30, 30);
  ASSERT_TRUE(list->DeleteSelected());  // the only statement
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_EQ(list->ScrollMax(), 0);
}

TEST(WorkSpaceTest, TheFirstRowStaysWithinTheScript) {
  auto list = ListOf(4);
  EXPECT_TRUE(list->SetTopIndex(3));
  EXPECT_FALSE(list->SetTopIndex(50));  // as far as the last statement
  EXPECT_EQ(list->TopIndex(), 3);
  list->SetTopIndex(-4);
  EXPECT_EQ(list->TopIndex(), 0);
  WorkSpace empty;
  EXPECT_FALSE(empty.SetTopIndex(50));  // a scroll bar still at its first range
  EXPECT_EQ(empty.TopIndex(), 0);
}

TEST(WorkSpaceTest, RowsInViewAndRowsShownForAHeight) {
  const struct {
    int height, rows;
  } cases[] = {{0, 1}, {59, 1}, {60, 2}, {150, 3}, {300, 6}, {305, 6}};
  for (const auto& c : cases) EXPECT_EQ(WorkSpace::RowsInView(c.height), c.rows) << c.height;

  auto list = ListOf(10);
  EXPECT_EQ(list->RowsShown(300), 6);
  list->SetTopIndex(7);
  EXPECT_EQ(list->RowsShown(300), 3);
  list->SetTopIndex(9);
  EXPECT_EQ(list->RowsShown(150), 1);  // the last statement alone
  EXPECT_EQ(WorkSpace().RowsShown(300), 0);
}

TEST(WorkSpaceTest, ADropReplacesTheStatementTextIncludedAndKeepsTheSelection) {
  auto list = ListOf(3);
  list->Press(30, 30);
  ASSERT_TRUE(list->Replace(1, StatementKind::STOPLOG));
  EXPECT_EQ(list->CurrentScript().At(1), ScriptStatement(StatementKind::STOPLOG));
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->SelectedIndex(), 0);
  EXPECT_FALSE(list->Replace(WorkSpace::kNoStatement, StatementKind::DELAY));
  EXPECT_FALSE(list->Replace(3, StatementKind::DELAY));
  EXPECT_EQ(list->Count(), 3);
}

TEST(WorkSpaceTest, ChangesShowInTheFingerprintUntilItIsTakenAgain) {
  WorkSpace list;
  EXPECT_FALSE(list.Changed());
  list.InsertEmpty(300);
  EXPECT_TRUE(list.Changed());
  list.TakeFingerprint();
  EXPECT_FALSE(list.Changed());
}

TEST(WorkSpaceTest, AnotherScriptComesInFromItsFirstStatementWithoutASelection) {
  auto list = ListOf(5);
  list->SetTopIndex(4);
  list->Press(30, 30);
  list->InsertEmpty(300);  // changed
  auto other = std::make_unique<Script>();
  other->Append(std::make_unique<ScriptStatement>(StatementKind::STOPLOG));
  list->Own(std::move(other));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_FALSE(list->HasSelection());
  EXPECT_FALSE(list->Changed());
}

}  // namespace
}  // namespace korvane
