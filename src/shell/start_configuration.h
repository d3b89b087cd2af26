// What the program works out once when it starts: its folder, its profile and the devices its
// ports stand for, with the built-in modem's settings. The environment is read here and nowhere
// else; everything below the shell is handed what it needs.
#pragma once

#include "platform/comm_configuration.h"
#include "platform/program_paths.h"
#include "shell/main_window_state.h"

namespace korvane {

// The environment variables the program takes, as they were at start ("" for one not set).
struct StartEnvironment {
  FolderEnvironment folders;  // KORVANE_HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, HOME
  CommDevicePaths ports;      // KORVANE_COM1, KORVANE_COM2
};

// Reads the variables of StartEnvironment; one set empty counts as not set.
StartEnvironment ReadStartEnvironment();

struct StartConfiguration {
  MainWindowFiles files;   // the program directory (created when missing) and KORVANE.INI
  CommConfiguration comm;  // for SetCommConfiguration
};

// The folders from the environment, and the ports from the environment, else from the profile
// (see ReadCommConfiguration); the modem's known-hosts file in the program directory.
StartConfiguration WorkOutStartConfiguration(const StartEnvironment& environment);

}  // namespace korvane
