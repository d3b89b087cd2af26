// The modem's settings as KORVANE.INI holds them.

#include "platform/modem/modem_options.h"

#include <utility>

#include "platform/profile.h"

namespace korvane {

ModemOptions ReadModemOptions(const std::string& profilePath) {
  ModemOptions options;
  const std::string pace = ReadProfileString("Schnittstellen", "Tempo", "N", profilePath);
  options.pace = !pace.empty() && (pace[0] == 'J' || pace[0] == 'j');
  for (auto& [key, value] : ReadProfileSectionUtf8(kNumberSection, profilePath))
    options.numbers.emplace(std::move(key), std::move(value));  // the first of a key counts
  options.ssh.user = ReadProfileStringUtf8(kSshSection, kSshUserKey, "", profilePath);
  options.ssh.keyFile = ReadProfileStringUtf8(kSshSection, kSshKeyFileKey, "", profilePath);
  return options;
}

}  // namespace korvane
