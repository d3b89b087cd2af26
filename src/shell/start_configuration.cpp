// The program's start-up reading of its environment and its profile.

#include "shell/start_configuration.h"

#include <cstdlib>
#include <string>

#include "platform/modem/modem_options.h"

namespace korvane {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from a null pointer, so an unset variable becomes "", the same
  // as one set empty.
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

StartEnvironment ReadStartEnvironment() {
  StartEnvironment environment;
  // Filled by position: the order must stay that of the members of FolderEnvironment.
  environment.folders = {Variable("KORVANE_HOME"), Variable("XDG_DATA_HOME"),
                         Variable("XDG_CONFIG_HOME"), Variable("HOME")};
  environment.ports = {Variable("KORVANE_COM1"), Variable("KORVANE_COM2")};
  return environment;
}

StartConfiguration WorkOutStartConfiguration(const StartEnvironment& environment) {
  StartConfiguration start;
  start.files = {ResolveProgramDirectory(environment.folders), ProfilePath(environment.folders)};
  start.comm = ReadCommConfiguration(start.files.profile, environment.ports);
  // Set after ReadCommConfiguration, whose result replaces the whole of start.comm and would wipe
  // an earlier value. The file name is joined directly because the directory ends with a slash.
  start.comm.modem.ssh.knownHosts = start.files.programDirectory + std::string(kKnownHostsFile);
  return start;
}

}  // namespace korvane
