#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

struct Case {
  std::vector<const char*> arguments;  // after the program's name
  CommandLineRequest expected;
};

TEST(CommandLineTest, HelpBeforeVersionAndNothingAfterTheEndOfOptions) {
  const Case cases[] = {
      {{}, CommandLineRequest::Run},
      {{"-display", ":1", "-style", "fusion"}, CommandLineRequest::Run},
      {{"--help"}, CommandLineRequest::Help},
      {{"-h"}, CommandLineRequest::Help},
      {{"--version"}, CommandLineRequest::Version},
      {{"--version", "--help"}, CommandLineRequest::Help},
      {{"-platform", "offscreen", "--version"}, CommandLineRequest::Version},
      {{"--", "--help"}, CommandLineRequest::Run},
      {{"--version", "--", "--help"}, CommandLineRequest::Version},
      {{"-help", "--versions", "-version"}, CommandLineRequest::Run},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"korvane"};
    std::string line = "korvane";
    for (const char* argument : c.arguments) {
      argv.push_back(argument);
      line += std::string(" ") + argument;
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    EXPECT_EQ(ReadCommandLine(argc, argv.data()), c.expected) << line;
  }
}

}  // namespace
}  // namespace korvane
