// The home folder of the demonstration (./scripts/run.sh --demo): COM1 is the built-in modem,
// the number of the demo system is in the number book, the phone directory holds the entry
// "Demo" with that number and its login script, and the script itself. All written with the
// program's own file code, so the program reads them as its own.
//
// The home is kept from one run to the next: what the user made or changed in it stays, and
// only what is missing is made again. The number book's entry is the one thing written every
// time, since the demo system listens on a new port at each run.
#pragma once

#include <string>

#include "session/user_questions.h"

namespace korvane::demo {

// Fills `home` (an existing folder, ending with a slash) for the demo system listening on
// 127.0.0.1:`port`. False when a file could not be written (the directory's own message goes
// to `questions`).
bool PrepareDemoHome(const std::string& home, int port, UserQuestions& questions);

}  // namespace korvane::demo
