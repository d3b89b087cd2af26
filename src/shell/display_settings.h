// The terminal's settings kept in the profile KORVANE.INI, section "Korvane", beside the modem
// strings: the line's character set ("Zeichensatz": "CP437", the default, or "UTF-8"), whether
// each captured line starts with its time ("Protokoll-Zeitstempel": "J" or "N"), and the
// terminal's font ("Schrift", its face, and "Schriftgröße", its size in points; without a face
// the terminal keeps the system's fixed font). Read once when the main window is built, written
// once when it goes. Values are ANSI bytes, as the rest of the program holds its text.
#pragma once

#include <string>

namespace korvane {

struct DisplaySettings {
  static constexpr int kMinFontSize = 4;
  static constexpr int kMaxFontSize = 72;

  bool Utf8 = false;
  bool CaptureTimestamps = false;
  std::string FontFace;  // ANSI; empty: the system's fixed font
  int FontSize = 0;      // points, kMinFontSize to kMaxFontSize; 0 with no face
};

// Reads the four keys; missing keys (or a missing file) give the defaults. The character set is
// UTF-8 when "Zeichensatz" says "UTF-8" or "UTF8" (in any case); time stamps are on when the
// value's first character is an upper-case "J"; a size out of range drops the face with it.
DisplaySettings LoadDisplaySettings(const std::string& profileFile);

// Writes "Zeichensatz" and "Protokoll-Zeitstempel", and the font's two keys when a face is
// chosen (they are deleted otherwise), keeping every other line of the file. Returns false
// when a key could not be written.
bool SaveDisplaySettings(const DisplaySettings& settings, const std::string& profileFile);

}  // namespace korvane
