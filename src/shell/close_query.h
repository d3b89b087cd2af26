// The main window's close query: the program may not end while a connection, a text upload or
// a file transfer runs (the transfer runs inside its command; the window must outlive it). The
// close box, "&Beenden" and the desktop session's end all ask it.
#pragma once

#include "session/user_questions.h"

namespace korvane {

// The two lines of the refusal, joined by a carriage return.
inline constexpr const char* kCloseRefusedText =
    "Verbindung läuft!\rVor dem Verlassen unterbrechen.";

// True when the window may close. While `sendingJob` (an upload or a transfer) or `connected`,
// shows the refusal (caption "Achtung", information icon, owned by the main window) and answers
// false.
bool MayCloseMainWindow(bool sendingJob, bool connected, UserQuestions& questions);

}  // namespace korvane
