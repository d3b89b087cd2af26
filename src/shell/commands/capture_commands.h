// The capture (log) file as the main window's commands keep it: the rules that switch capture
// on and off and what is told to the user when the file fails.
#pragma once

#include <string>
#include <string_view>

#include "session/capture.h"
#include "session/menu_items.h"
#include "session/notices.h"
#include "session/user_questions.h"

namespace korvane {

// The message when a line could not be written to the capture file `name` (ANSI).
std::string CaptureWriteFailedText(std::string_view name);

// A line could not be written (a full disk, a removed medium): the capture stops, keeping what
// was written; "&Protokollieren" is unchecked (and stays enabled, so the user can switch it on
// again), the status strip drops the capture field (ShowHint is posted), and the user is told
// once (caption "Fehler", stop icon). Saying capture is on while nothing reaches the file would
// be a failure reported as success.
void StopCaptureAfterWriteFailure(CaptureState& capture, MenuItems& menu,
                                  MainWindowNotices& notices, UserQuestions& questions);

}  // namespace korvane
