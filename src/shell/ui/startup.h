// The program's start and end: the single-instance check, the program directory, the start-up
// picture, the main window (maximised) with the transfer library and the message-pump hook,
// the event loop, and the orderly end, also on SIGTERM, SIGINT and SIGHUP.
#pragma once

#include <QWidget>
#include <memory>

#include "session/clock.h"
#include "shell/command_line.h"

namespace korvane {

// The start-up picture's top-left corner on the screen.
inline constexpr int kStartupPictureX = 200;
inline constexpr int kStartupPictureY = 100;
// The start-up picture stays alone on the screen for more than this.
inline constexpr uint32_t kStartupPictureMilliseconds = 1000;

// Shows the start-up picture in a frameless window that takes no input, at natural size at
// (200, 100), paints it, then waits more than 1000 ms on `clock` without handling events. The
// picture goes when the returned window is destroyed.
std::unique_ptr<QWidget> ShowStartupPicture(Clock& clock);

// The message-pump hook of the program: handles the pending window events once.
void PumpQtEventsOnce();

// The whole run with the window system's arguments and the program's own options; returns the
// exit code (0 in every orderly case, a second copy included).
int RunKorvane(int argc, char** argv, const RunOptions& options);

}  // namespace korvane
