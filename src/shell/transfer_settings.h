// The settings of the transfers with a choice of protocol, from the section "Übertragung" of
// KORVANE.INI, read once when the main window sets up (the program does not write them):
// - "Download-Ordner": where received files go (a host path in UTF-8; a relative one counts
//   from the program folder); empty or missing: the program folder;
// - "Vorhandene-Datei": what a received file does when its name is taken there:
//   "Fortsetzen" (the default: ZMODEM resumes the same file, which the sender's name, size and
//   date or its start show; any other file is kept beside it), "Behalten" (both are kept, the
//   new one under a numbered name) or "Überschreiben" (the new one replaces it once whole);
// - "ZModem-Automatisch": "J" (the default) starts a ZMODEM receive into the download folder
//   by itself when the terminal sees a sender's start, "N" leaves that to the menu.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

struct TransferSettings {
  std::string downloadFolder;   // absolute, ending in "/"
  int32_t existing = 0;         // PAKETO_EXISTING_...
  bool zmodemAutoStart = true;  // a ZMODEM sender's start in the terminal starts the receive
};

// Reads the settings from `profileFile`; `programDirectory` ends in "/".
TransferSettings LoadTransferSettings(const std::string& profileFile,
                                      const std::string& programDirectory);

}  // namespace korvane
