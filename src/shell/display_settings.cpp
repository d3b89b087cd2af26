/*
 * Turns the profile's text values into a DisplaySettings and back. Loading reads the keys one by
 * one and then checks face and size as a pair, so what leaves it can be saved again as it stands.
 * Saving goes by the face alone to decide whether the font's keys are written or deleted.
 */
#include "shell/display_settings.h"

#include <string_view>

#include "platform/charset.h"
#include "platform/profile.h"

namespace korvane {

namespace {

constexpr const char* kSection = "Korvane";
constexpr const char* kCharsetKey = "Zeichensatz";
constexpr const char* kTimestampKey = "Protokoll-Zeitstempel";
constexpr const char* kFontKey = "Schrift";
constexpr const char* kCp437Value = "CP437";
constexpr const char* kUtf8Value = "UTF-8";

// The umlaut is not ASCII, so this key needs converting to the ANSI bytes the profile holds; that
// happens once, at the first call.
const std::string& FontSizeKey() {
  static const std::string key = Utf8ToAnsi("Schriftgröße");
  return key;
}

// Folds only a to z by hand, so the locale has no say: "utf-8" passes, while "UTF 8" leaves the
// terminal at CP437.
bool IsUtf8(std::string_view value) {
  std::string upper;
  for (char c : value) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return upper == "UTF-8" || upper == "UTF8";
}

}  // namespace

DisplaySettings LoadDisplaySettings(const std::string& profileFile) {
  DisplaySettings settings;
  settings.Utf8 = IsUtf8(ReadProfileString(kSection, kCharsetKey, kCp437Value, profileFile));
  const std::string stamps = ReadProfileString(kSection, kTimestampKey, "N", profileFile);
  settings.CaptureTimestamps = !stamps.empty() && stamps.front() == 'J';
  settings.FontFace = ReadProfileString(kSection, kFontKey, "", profileFile);
  settings.FontSize = ReadProfileInt(kSection, FontSizeKey(), 0, profileFile);
  // A missing size reads as 0, which is below 4, so a face without a size is dropped too.
  if (settings.FontFace.empty() || settings.FontSize < DisplaySettings::kMinFontSize ||
      settings.FontSize > DisplaySettings::kMaxFontSize) {
    settings.FontFace.clear();
    settings.FontSize = 0;
  }
  return settings;
}

bool SaveDisplaySettings(const DisplaySettings& settings, const std::string& profileFile) {
  bool ok = WriteProfileString(kSection, kCharsetKey, settings.Utf8 ? kUtf8Value : kCp437Value,
                               profileFile);
  // The write stands before `ok`, so it still runs when an earlier one failed.
  ok = WriteProfileString(kSection, kTimestampKey, settings.CaptureTimestamps ? "J" : "N",
                          profileFile) &&
       ok;
  if (!settings.FontFace.empty()) {
    ok = WriteProfileString(kSection, kFontKey, settings.FontFace, profileFile) && ok;
    ok = WriteProfileString(kSection, FontSizeKey(), std::to_string(settings.FontSize),
                            profileFile) &&
         ok;
  } else {
    // A face left in the file would come back at the next load.
    DeleteProfileKey(kSection, kFontKey, profileFile);
    DeleteProfileKey(kSection, FontSizeKey(), profileFile);
  }
  return ok;
}

}  // namespace korvane
