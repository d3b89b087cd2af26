/*
 * Carries the main window's settings and phone directory from disk into memory at the start and
 * back at the end. Loading also records which files could not be taken in properly, in KeepProfile
 * and UnsavableDirectory, and saving obeys these marks so that defaults or a partial directory do
 * not replace what is on disk. Both marks are only ever set here, not cleared, so loading expects
 * a fresh state.
 */
#include "shell/main_window_state.h"

#include <cstdio>

#include "directory/directory_file.h"
#include "persist/damaged_file.h"
#include "persist/file_error_text.h"
#include "platform/profile.h"
#include "shell/modem_settings.h"

namespace korvane {

std::string UnreadableProfileText(const std::string& path, int error) {
  return "Die Einstellungen können nicht gelesen werden (" + FileErrorText(error) + "):\r" + path +
         "\rEs gelten die Voreinstellungen; die Datei bleibt, wie sie ist.";
}

void LoadMainWindowState(const MainWindowFiles& files, SessionState& session,
                         UserQuestions& questions, MainWindowState& state) {
  // Asked before any setting is read, since the mark decides below whether the profile or the
  // defaults are used.
  if (const int error = ProfileReadError(files.profile); error != 0) {
    state.KeepProfile = true;
    questions.MessageBox(UnreadableProfileText(files.profile, error), "Achtung",
                         MB_OK | MB_ICONEXCLAMATION, /*owned=*/false);
  }
  const ModemSettings settings =
      state.KeepProfile ? ModemSettings{} : LoadModemSettings(files.profile);
  state.InitString = settings.InitString;
  state.DialPrefix = settings.DialPrefix;
  state.AnsiDisplay = settings.AnsiDisplay;
  state.AnsiScreenGrid = settings.Grid;
  state.Display = state.KeepProfile ? DisplaySettings{} : LoadDisplaySettings(files.profile);
  session.LocalEcho = settings.LocalEcho;
  const std::string path = DirectoryFilePath(files.programDirectory);
  // A directory is put in place even when loading fails, because the code below takes its stored
  // form or its count.
  LoadedDirectory loaded = LoadDirectory(path);
  state.Directory = std::move(loaded.directory);
  if (loaded.openError != 0) {
    // Whatever the file holds could not be looked at: it stays.
    state.UnsavableDirectory = DirectoryStoredForm(*state.Directory);
    questions.MessageBox(UnreadableDirectoryText(path, loaded.openError), "Achtung",
                         MB_OK | MB_ICONEXCLAMATION, /*owned=*/false);
  } else if (loaded.damaged) {
    // The copy is made before the message, which tells the user about it. Once it exists, the
    // directory stays savable and the damaged file may be overwritten.
    const std::optional<std::string> copy = KeepDamagedCopy(path);
    // Without a copy, the damaged file is all there is of what it held: it stays.
    if (!copy) state.UnsavableDirectory = DirectoryStoredForm(*state.Directory);
    questions.MessageBox(DamagedDirectoryText(state.Directory->Count(), copy), "Achtung",
                         MB_OK | MB_ICONEXCLAMATION, /*owned=*/false);
  }
}

namespace {

void SaveProfile(const MainWindowState& state, const SessionState& session,
                 const MainWindowFiles& files) {
  if (state.KeepProfile) return;
  ModemSettings settings;
  settings.InitString = state.InitString;
  settings.DialPrefix = state.DialPrefix;
  settings.LocalEcho = session.LocalEcho;
  settings.AnsiDisplay = state.AnsiDisplay;
  const bool saved = SaveModemSettings(settings, files.profile);
  // The modem settings are already written at this point and the display settings are tried first
  // in the condition, so a failure of one does not keep the other from being saved.
  if (!SaveDisplaySettings(state.Display, files.profile) || !saved) {
    std::fprintf(stderr, "korvane: the settings could not be written to %s\n",
                 files.profile.c_str());
  }
}

}  // namespace

// For the end of the window: the script is ended while the directory and the capture log are still
// there, and only then are these saved, dropped and closed.
void SaveMainWindowState(MainWindowState& state, SessionState& session, UserQuestions& questions,
                         const MainWindowFiles& files, const std::function<void()>& endScript) {
  SaveProfile(state, session, files);

  if (session.ActiveScript != nullptr && endScript) endScript();

  if (state.Directory && !state.UnsavableDirectory) {
    SaveDirectory(*state.Directory, questions, DirectoryFilePath(files.programDirectory));
  } else if (state.Directory &&
             DirectoryStoredForm(*state.Directory) != *state.UnsavableDirectory) {
    // The stored form taken at loading serves as the comparison: the user is told only if the
    // directory has changed since, as otherwise nothing is lost.
    questions.MessageBox(std::string(kDirectoryNotSaved), "Fehler", MB_OK | MB_ICONHAND,
                         /*owned=*/false);
  }
  // With the directory gone, a later save call passes over it.
  state.Directory.reset();

  state.Capture.LogFile.Close();
}

// Saves without ending anything: script, directory and capture log stay in use, so it can be
// called more than once. A directory marked unsavable is passed over without a message.
void SaveMainWindowFiles(const MainWindowState& state, const SessionState& session,
                         UserQuestions& questions, const MainWindowFiles& files) {
  SaveProfile(state, session, files);
  if (state.Directory && !state.UnsavableDirectory) {
    SaveDirectory(*state.Directory, questions, DirectoryFilePath(files.programDirectory));
  }
}

}  // namespace korvane
