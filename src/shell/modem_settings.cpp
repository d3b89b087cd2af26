/*
 * Moves the modem strings, the echo switch and the display choice between the profile and a
 * ModemSettings value. Loading starts from a default ModemSettings and hands its own strings and
 * grid to the reads as fallbacks, so those defaults stand in the struct alone. Loading and saving
 * take their key names from the same functions, which keeps the two sides in agreement.
 */
#include "shell/modem_settings.h"

#include "platform/charset.h"
#include "platform/profile.h"

namespace korvane {

namespace {

constexpr const char* kSection = "Korvane";

const std::string& InitKey() {
  static const std::string key = "Modem-Init";
  return key;
}
const std::string& PrefixKey() {
  // The key has umlauts and the profile holds ANSI bytes, so the UTF-8 literal is converted, once,
  // at the first call.
  static const std::string key = Utf8ToAnsi("Wähl-Präfix");
  return key;
}
const std::string& EchoKey() {
  static const std::string key = "Echo";
  return key;
}

const std::string& TerminalKey() {
  static const std::string key = "Terminal";
  return key;
}
const std::string& GridKey() {
  static const std::string key = "ANSI-Raster";
  return key;
}
constexpr const char* kAnsiValue = "ANSI";
constexpr const char* kTtyValue = "TTY";

bool IsAnsi(const std::string& value) {
  // The length test also keeps the loop inside both texts; "ansi" matches, "ANSI-BBS" does not.
  if (value.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const char c = value[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != kAnsiValue[i]) return false;
  }
  return true;
}

std::string Cut(std::string text, std::size_t limit) {
  // The limit counts bytes: a dial prefix of 12 bytes keeps its first 9.
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

ModemSettings LoadModemSettings(const std::string& profileFile) {
  ModemSettings settings;
  settings.InitString =
      Cut(ReadProfileString(kSection, InitKey(), settings.InitString, profileFile),
          ModemSettings::kMaxInitString);
  settings.DialPrefix =
      Cut(ReadProfileString(kSection, PrefixKey(), settings.DialPrefix, profileFile),
          ModemSettings::kMaxDialPrefix);
  const std::string echo = ReadProfileString(kSection, EchoKey(), "J", profileFile);
  // The empty test comes first because front() on an empty string is undefined. "Ja" turns echo
  // on, "j" turns it off.
  settings.LocalEcho = !echo.empty() && echo.front() == 'J';
  settings.AnsiDisplay = IsAnsi(ReadProfileString(kSection, TerminalKey(), kTtyValue, profileFile));
  settings.Grid = ParseAnsiGrid(
      ReadProfileString(kSection, GridKey(), FormatAnsiGrid(settings.Grid), profileFile));
  return settings;
}

bool SaveModemSettings(const ModemSettings& settings, const std::string& profileFile) {
  bool ok = WriteProfileString(kSection, PrefixKey(), settings.DialPrefix, profileFile);
  // The write stands left of && so that it runs even after an earlier key failed; the other way
  // round, one failure would skip the rest.
  ok = WriteProfileString(kSection, InitKey(), settings.InitString, profileFile) && ok;
  ok = WriteProfileString(kSection, EchoKey(), settings.LocalEcho ? "J" : "N", profileFile) && ok;
  ok = WriteProfileString(kSection, TerminalKey(), settings.AnsiDisplay ? kAnsiValue : kTtyValue,
                          profileFile) &&
       ok;
  return ok;
}

}  // namespace korvane
