// The program's own command-line options, looked at before the window system starts: --help and
// --version answer on stdout and end the program, so they need no display; --port, --device,
// --rate and --home set what this run works with. Every other argument belongs to the window
// system (Qt's -display, -platform, -style and the like) and is passed on to it unchanged. A
// "--" word that is neither the program's nor the window system's, or an option of the program
// without a fitting value, is an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

enum class CommandLineRequest {
  Run,      // start the program
  Help,     // print HelpText() and end
  Version,  // print VersionText() and end
  Wrong,    // print the error and a hint to --help on stderr and end with kWrongUsageExit
};

// The exit code of a command line the program cannot take.
inline constexpr int kWrongUsageExit = 2;

// What this run works with instead of what is stored (nothing of it is stored).
struct RunOptions {
  std::optional<uint8_t> portNumber;  // --port: 0 for COM1, 1 for COM2
  std::string device;                 // --device: the device of the run's port, or "modem"
  std::optional<uint32_t> rate;       // --rate: bits per second, 1 to 4,000,000
  std::string home;                   // --home: the folder of the program's files
};

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::Run;
  RunOptions options;
  // Wrong: what is wrong, in German, without the program's name or a line feed.
  std::string error;
  // argv[0] and the arguments for the window system, the program's options taken out.
  std::vector<std::string> windowSystemArguments;
};

// What the arguments after argv[0] ask for: Help when -h or --help is among them, else Wrong
// for the first wrong one, else Version when --version is, else Run. A lone "--" ends the
// options; what follows it goes to the window system without being looked at. The program's
// options take their value as the next argument or after "=" (--rate=57600).
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The German usage text, ending with a line feed.
std::string HelpText();

// The program's name and version, ending with a line feed.
std::string VersionText();

// The lines for stderr about a wrong command line: "korvane: " and the error, then where help
// is to be had; ending with a line feed.
std::string WrongUsageText(const std::string& error);

}  // namespace korvane
