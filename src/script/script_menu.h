// The script editor's menu "SCRIPTMENU": one popup "&Skript" with open, save, save as, a
// separator and "&Beenden", each item with its command id.
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

enum class ScriptMenuCommand : uint16_t {
  Open = 100,
  Save = 101,
  SaveAs = 102,
  Exit = 24340,
};

// One line of the popup: an item with its text (UTF-8, "&" before the mnemonic) and command,
// or a separator (text null).
struct ScriptMenuLine {
  const char* text;
  ScriptMenuCommand command;
  bool IsSeparator() const { return text == nullptr; }
};

inline constexpr char kScriptMenuTitle[] = "&Skript";

inline constexpr std::array<ScriptMenuLine, 5> kScriptMenuLines = {{
    {"&Öffnen", ScriptMenuCommand::Open},
    {"&Speichern", ScriptMenuCommand::Save},
    {"Speichern &unter", ScriptMenuCommand::SaveAs},
    {nullptr, ScriptMenuCommand::Exit},
    {"&Beenden", ScriptMenuCommand::Exit},
}};

}  // namespace korvane
