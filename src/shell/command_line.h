// The program's own command-line options, looked at before the window system starts: --help and
// --version answer on stdout and end the program, so they need no display. Every other argument
// belongs to the window system (Qt's -display, -platform, -style and the like) and is passed on
// to it unchanged.
#pragma once

#include <string>

namespace korvane {

enum class CommandLineRequest {
  Run,      // start the program
  Help,     // print HelpText() and end
  Version,  // print VersionText() and end
};

// What the arguments after argv[0] ask for: Help when -h or --help is among them, else Version
// when --version is, else Run. A lone "--" ends the options; what follows it is not looked at.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// The German usage text, ending with a line feed.
std::string HelpText();

// The program's name and version, ending with a line feed.
std::string VersionText();

}  // namespace korvane
