// The start's clean-up after a run that was killed while it saved: the temporary files its
// saves left beside the program's own files (".KORVANE.STM.<pid>.<n>.tmp" and the like, see
// platform/atomic_file.h) are removed from the program directory and the profile's folder.
// Only the program's own files are meant: the phone directory, the port parameters, the
// profile and the scripts (*.SCR); only temporaries of processes that no longer run, and that no
// save holds. Runs after the single-instance check, before anything is saved.
#pragma once

#include <string_view>

#include "shell/main_window_state.h"

namespace korvane {

// Whether `name` is one of the files the program saves in its folders: KORVANE.STM,
// KORVANE.PRM, KORVANE.INI or a script *.SCR, without regard to case.
bool IsProgramFile(std::string_view name);

// Removes the left temporaries of the program's files in the program directory and in the
// profile's folder. Returns how many went.
int RemoveStaleSaves(const MainWindowFiles& files);

}  // namespace korvane
