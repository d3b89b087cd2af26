/*
 * Turns three profile strings into a filled TransferSettings. Each read passes its own default,
 * and text that matches no known word ends in resuming or in automatic start, so a misspelt entry
 * never stops the load.
 */
#include "shell/transfer_settings.h"

#include "platform/profile.h"
#include "transfer/paketo.h"

namespace korvane {

namespace {

constexpr const char* kSection = "Übertragung";
constexpr const char* kFolderKey = "Download-Ordner";
constexpr const char* kExistingKey = "Vorhandene-Datei";
constexpr const char* kAutoStartKey = "ZModem-Automatisch";

// The value with upper and lower case alike (ASCII letters; the umlaut as written).
std::string Folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

TransferSettings LoadTransferSettings(const std::string& profileFile,
                                      const std::string& programDirectory) {
  TransferSettings settings;
  std::string folder = ReadProfileStringUtf8(kSection, kFolderKey, "", profileFile);
  if (folder.empty()) {
    folder = programDirectory;
  } else if (folder.front() != '/') {
    // Only a leading slash counts as absolute: "in" under "/opt/k/" becomes "/opt/k/in", and the
    // next step adds the final slash.
    folder = programDirectory + folder;
  }
  // The empty test comes first because back() needs at least one character.
  if (folder.empty() || folder.back() != '/') folder += '/';
  settings.downloadFolder = folder;
  const std::string existing =
      Folded(ReadProfileStringUtf8(kSection, kExistingKey, "Fortsetzen", profileFile));
  // Folded leaves the bytes of the umlaut alone, so "ÜBERSCHREIBEN" arrives as "Überschreiben" and
  // needs its own comparison.
  if (existing == "überschreiben" || existing == "Überschreiben") {
    settings.existing = PAKETO_EXISTING_OVERWRITE;
  } else if (existing == "behalten") {
    settings.existing = PAKETO_EXISTING_KEEP_BOTH;
  } else {
    settings.existing = PAKETO_EXISTING_RESUME;
  }
  // Only an explicit no turns it off.
  const std::string autoStart =
      Folded(ReadProfileStringUtf8(kSection, kAutoStartKey, "J", profileFile));
  settings.zmodemAutoStart = autoStart != "n" && autoStart != "nein";
  return settings;
}

}  // namespace korvane
