// The korvane program. --help and --version are answered before anything of the window system
// is started, so they work without a display; so is a command line the program cannot take.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/ui/startup.h"

int main(int argc, char** argv) {
  const korvane::CommandLine line = korvane::ReadCommandLine(argc, argv);
  std::string text;
  switch (line.request) {
    case korvane::CommandLineRequest::Help:
      text = korvane::HelpText();
      break;
    case korvane::CommandLineRequest::Version:
      text = korvane::VersionText();
      break;
    case korvane::CommandLineRequest::Wrong:
      std::fputs(korvane::WrongUsageText(line.error).c_str(), stderr);
      return korvane::kWrongUsageExit;
    case korvane::CommandLineRequest::Run: {
      // The window system gets its own arguments; they live as long as the run.
      std::vector<std::string> arguments = line.windowSystemArguments;
      std::vector<char*> pointers;
      pointers.reserve(arguments.size() + 1);
      for (std::string& argument : arguments) pointers.push_back(argument.data());
      pointers.push_back(nullptr);
      return korvane::RunKorvane(static_cast<int>(arguments.size()), pointers.data(), line.options);
    }
  }
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}
