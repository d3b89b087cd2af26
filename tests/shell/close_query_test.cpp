#include "shell/close_query.h"

#include <gtest/gtest.h>

#include "support/scripted_questions.h"

namespace korvane {
namespace {

TEST(CloseQueryTest, RefusesWhileConnectedOrUploading) {
  const struct {
    bool upload, connected, agrees;
  } cases[] = {
      {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
  for (const auto& c : cases) {
    testing::ScriptedQuestions questions;
    EXPECT_EQ(MayCloseMainWindow(c.upload, c.connected, questions), c.agrees);
    if (c.agrees) {
      EXPECT_TRUE(questions.Messages().empty());
    } else {
      ASSERT_EQ(questions.Messages().size(), 1u);
      const auto& m = questions.Messages()[0];
      EXPECT_EQ(m.text, "Verbindung läuft!\rVor dem Verlassen unterbrechen.");
      EXPECT_EQ(m.caption, "Achtung");
      EXPECT_EQ(m.flags, 64);
      EXPECT_TRUE(m.owned);
    }
  }
}

}  // namespace
}  // namespace korvane
