/*
 * Refuses, with a message box, to close the main window while a job or connection runs.
 */
#include "shell/close_query.h"

namespace korvane {

bool MayCloseMainWindow(bool sendingJob, bool connected, UserQuestions& questions) {
  if (!sendingJob && !connected) return true;
  questions.MessageBox(kCloseRefusedText, "Achtung", MB_OK | MB_ICONASTERISK, true);
  return false;
}

}  // namespace korvane
