/*
 * Checks that the main window may close only when neither an upload nor a connection is running,
 * and that a refusal tells the user why.
 */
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
    // Made anew for each case, so the expected list holds exactly one message, even when upload
    // and connection both stand in the way.
    testing::ScriptedQuestions questions;
    EXPECT_EQ(MayCloseMainWindow(c.upload, c.connected, questions), c.agrees);
    if (c.agrees) {
      EXPECT_TRUE(questions.Messages().empty());
    } else {
      using Message = testing::ScriptedQuestions::Message;
      EXPECT_EQ(questions.Messages(),
                (std::vector<Message>{
                    {"Verbindung läuft!\rVor dem Verlassen unterbrechen.", "Achtung", 64, true}}));
    }
  }
}

}  // namespace
}  // namespace korvane
