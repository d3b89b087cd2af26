// What the main window keeps for the program's whole run besides its windows: the phone
// directory, the two modem strings, the capture, the text upload's name and flag, and the
// cancel flag of a transfer. It is read
// when the main window is built (the profile KORVANE.INI, with local echo going into the
// session, and KORVANE.STM from the program directory) and written when it goes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "directory/directory_collection.h"
#include "session/ansi_grid.h"
#include "session/capture.h"
#include "session/menu_state.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/display_settings.h"

namespace korvane {

struct MainWindowState {
  std::unique_ptr<DirectoryCollection> Directory;  // never null while the window exists
  std::string InitString;                          // ANSI, at most 79 characters
  std::string DialPrefix;                          // ANSI, at most 9 characters
  bool AnsiDisplay = false;                        // the terminal shows the ANSI display
  DisplaySettings Display;  // the line's character set, the capture's time stamps, the font
  CaptureState Capture;
  std::string UploadFileName;    // ANSI, the file of the last text upload, kept after its end
  bool UploadRunning = false;    // a text upload runs; Escape clears it, which stops it
  bool CancelRequested = false;  // Escape was pressed; a running transfer stops on it
  // KORVANE.STM was damaged and no copy of it could be kept, or it could not be opened at all:
  // the file is not written over. Holds the directory's stored form as read, so the end can
  // tell whether it was changed.
  std::optional<std::vector<uint8_t>> UnsavableDirectory;
  // KORVANE.INI is there but could not be read: the defaults are used and the file is not
  // written over with them.
  bool KeepProfile = false;
  AnsiGrid AnsiScreenGrid;  // the ANSI display's grid
};

// A sending job runs: a text upload or a transfer. One runs at a time; while it does, the
// others are refused and Escape stops it.
inline bool SendingJobRunning(const MainWindowState& state, const SessionState& session) {
  return state.UploadRunning || session.TransferActive;
}

// How the line is used now: what keeps the commands that would write to it away.
inline LineUse CurrentLineUse(const MainWindowState& state, const SessionState& session) {
  return {SendingJobRunning(state, session), session.Dialling};
}

// Escape in the main window: a running text upload ends before its next character, a running
// transfer at once (in the middle of a wait) or at its next progress point.
inline void StopSendingJobs(MainWindowState& state) {
  state.UploadRunning = false;
  state.CancelRequested = true;
}

// Where the main window's files are: the program directory (KORVANE.STM, ending with a slash)
// and the profile (the full path of KORVANE.INI).
struct MainWindowFiles {
  std::string programDirectory;
  std::string profile;
};

// The warning for a profile at `path` that is there but cannot be read for the reason `error`.
std::string UnreadableProfileText(const std::string& path, int error);

// Reads the modem strings into `state` and local echo into the session from the profile
// (defaults for missing keys; a profile that is there but cannot be read is told and kept),
// and the phone directory (empty when the file is missing). A
// phone directory that could not be read whole is copied aside before anything can write over
// it, and the user is told how many entries were read and where the copy is; when no copy can
// be made the damaged file is kept as it is (UnsavableDirectory). A phone directory that is
// there but cannot be opened is kept as well, and the user is told why.
void LoadMainWindowState(const MainWindowFiles& files, SessionState& session,
                         UserQuestions& questions, MainWindowState& state);

// The end of the run, in this order: the profile ("Wähl-Präfix", "Modem-Init", "Echo",
// "Terminal", and the display settings); the running script ended through endScript when one is
// active; the phone directory saved ("Fehler beim Erzeugen der Verzeichnisdatei!" when the file
// cannot be created) and released, or, over a damaged file that is kept, not saved (and when it was
// changed, the user is told the changes are lost); the capture file closed (deleted when empty). A
// profile that cannot be written is reported on stderr, since the program has no message for it and
// the user would lose the settings silently.
void SaveMainWindowState(MainWindowState& state, SessionState& session, UserQuestions& questions,
                         const MainWindowFiles& files, const std::function<void()>& endScript);

// The files of SaveMainWindowState written now, while everything goes on: the profile and the
// phone directory (not over a damaged file that is kept; the end tells about that). The end
// on a signal saves them first, before anything that might hold the end up.
void SaveMainWindowFiles(const MainWindowState& state, const SessionState& session,
                         UserQuestions& questions, const MainWindowFiles& files);

}  // namespace korvane
