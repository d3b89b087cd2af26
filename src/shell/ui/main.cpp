// The korvane program. --help and --version are answered before anything of the window system
// is started, so they work without a display.
#include <cstdio>
#include <string>

#include "shell/command_line.h"
#include "shell/ui/startup.h"

int main(int argc, char** argv) {
  std::string text;
  switch (korvane::ReadCommandLine(argc, argv)) {
    case korvane::CommandLineRequest::Help:
      text = korvane::HelpText();
      break;
    case korvane::CommandLineRequest::Version:
      text = korvane::VersionText();
      break;
    case korvane::CommandLineRequest::Run:
      return korvane::RunKorvane(argc, argv);
  }
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}
