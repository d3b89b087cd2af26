/*
 * Checks how the program's arguments are sorted into its own options, arguments for the window
 * system and errors. The tests pass their arguments through Read, which builds an argv like the
 * one main receives, and look at the resulting request before the values. The tables show which
 * request wins when several are given, where the value ranges end, and that an error text names
 * what was wrong.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

CommandLine Read(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"korvane"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Counted before the null pointer is added: as in main, argv[argc] is null but is not an
  // argument.
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  return ReadCommandLine(argc, argv.data());
}

std::string Joined(const std::vector<const char*>& arguments) {
  std::string line = "korvane";
  for (const char* argument : arguments) line += std::string(" ") + argument;
  return line;
}

TEST(CommandLineTest, HelpBeforeErrorsBeforeVersionAndNothingAfterTheEndOfOptions) {
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    CommandLineRequest expected;
  };
  // Help wins even over a bad rate before it, and an error wins over --version. A bare "--" ends
  // the options, so "--help" behind it asks for nothing. With a single dash "-help" and "-version"
  // are no requests either, while "-h" is one.
  const Case cases[] = {
      {{}, CommandLineRequest::Run},
      {{"-display", ":1", "-style", "fusion"}, CommandLineRequest::Run},
      {{"--platform", "offscreen", "--style=fusion"}, CommandLineRequest::Run},
      {{"--help"}, CommandLineRequest::Help},
      {{"-h"}, CommandLineRequest::Help},
      {{"--version"}, CommandLineRequest::Version},
      {{"--version", "--help"}, CommandLineRequest::Help},
      {{"-platform", "offscreen", "--version"}, CommandLineRequest::Version},
      {{"--", "--help"}, CommandLineRequest::Run},
      {{"--", "--bogus"}, CommandLineRequest::Run},
      {{"--version", "--", "--help"}, CommandLineRequest::Version},
      {{"-help", "-version"}, CommandLineRequest::Run},
      {{"--versions"}, CommandLineRequest::Wrong},
      {{"--version", "--rate", "0"}, CommandLineRequest::Wrong},
      {{"--rate", "x", "--help"}, CommandLineRequest::Help},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.arguments).request, c.expected) << Joined(c.arguments);
}

TEST(CommandLineTest, RunOptionsTakeTheirValueAndLeaveTheRestToTheWindowSystem) {
  const CommandLine line = Read({"-display", ":3", "--port", "COM2", "--device=/dev/ttyUSB0",
                                 "--rate", "4000000", "--home", "/tmp/k", "-style", "fusion"});
  ASSERT_EQ(line.request, CommandLineRequest::Run) << line.error;
  // Ports count from zero: COM2 gives 1, and com1 below, in small letters, gives 0.
  EXPECT_EQ(line.options.portNumber, std::optional<uint8_t>(1));
  EXPECT_EQ(line.options.device, "/dev/ttyUSB0");
  EXPECT_EQ(line.options.rate, std::optional<uint32_t>(4000000));
  EXPECT_EQ(line.options.home, "/tmp/k");
  // The program's name stays first, as in an argv. The program's own options are gone together
  // with their values, whether written with a space or with "=".
  EXPECT_EQ(line.windowSystemArguments,
            (std::vector<std::string>{"korvane", "-display", ":3", "-style", "fusion"}));

  const CommandLine modem = Read({"--device", "modem", "--port=com1", "--", "--rate", "1"});
  ASSERT_EQ(modem.request, CommandLineRequest::Run) << modem.error;
  EXPECT_EQ(modem.options.portNumber, std::optional<uint8_t>(0));
  EXPECT_EQ(modem.options.device, "modem");
  EXPECT_FALSE(modem.options.rate);
  // The "--" itself is dropped, and "--rate 1" behind it is passed on unread, which is why no rate
  // is set.
  EXPECT_EQ(modem.windowSystemArguments, (std::vector<std::string>{"korvane", "--rate", "1"}));
}

TEST(CommandLineTest, AWrongOptionIsToldInGermanNamingIt) {
  struct Case {
    std::vector<const char*> arguments;
    const char* named;  // what the error must contain
  };
  // A rate of 4000000 is accepted in the test above, so 4000001 is the first one too high. The
  // last row has two mistakes, and the error must name the first, "--bogus", not the port.
  const Case cases[] = {
      {{"--port", "COM3"}, "„COM3“"},
      {{"--port"}, "--port"},
      {{"--rate", "4000001"}, "„4000001“"},
      {{"--rate", "57600x"}, "„57600x“"},
      {{"--rate", "-1"}, "„-1“"},
      {{"--rate="}, "Baudrate"},
      {{"--device="}, "--device"},
      {{"--home", ""}, "--home"},
      {{"--colour"}, "„--colour“"},
      {{"--rate", "9600", "--bogus", "--port", "COM9"}, "„--bogus“"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, CommandLineRequest::Wrong) << Joined(c.arguments);
    EXPECT_NE(line.error.find(c.named), std::string::npos)
        << Joined(c.arguments) << ": " << line.error;
  }
  EXPECT_EQ(WrongUsageText("unbekannte Option „--x“"),
            "korvane: unbekannte Option „--x“\nMehr mit: korvane --help\n");
}

}  // namespace
}  // namespace korvane
