// What the demonstration's phone directory and login script hold: the entry "Demo", its
// number (which the number book of the demo home maps to the demo system), and the script
// that logs in, starts the capture, pages through the news and stops the capture once the
// main menu is back. The demo system (demo_system.py) prompts for exactly these texts.
#pragma once

#include <memory>
#include <string_view>

#include "script/script.h"

namespace korvane::demo {

inline constexpr std::string_view kDemoEntryName = "Demo";
inline constexpr std::string_view kDemoNumber = "555-0100";
inline constexpr std::string_view kDemoNumberKey = "5550100";  // the number without its "-"
inline constexpr std::string_view kDemoScriptName = "DEMO";
inline constexpr std::string_view kDemoCaptureName = "DEMO.LOG";
inline constexpr std::string_view kDemoUser = "gast";
inline constexpr std::string_view kDemoPassword = "demo";
// The prompts of the demo system.
inline constexpr std::string_view kNamePrompt = "Name:";
inline constexpr std::string_view kPasswordPrompt = "Passwort:";
inline constexpr std::string_view kMenuPrompt = "Wahl:";
inline constexpr std::string_view kMorePrompt = "Weiter";
// The choice that shows the news pages, and the number of "Weiter" prompts among them.
inline constexpr std::string_view kNewsChoice = "1";
inline constexpr int kNewsPrompts = 2;

// The login script: WAITFOR "Name:", PUTSTR "gast", WAITFOR "Passwort:", PUTSTR "demo",
// STARTLOG "DEMO.LOG", WAITFOR "Wahl:", PUTSTR "1", twice WAITFOR "Weiter" and PUTSTR of an
// empty line, WAITFOR "Wahl:", STOPLOG.
std::unique_ptr<Script> MakeDemoLoginScript();

}  // namespace korvane::demo
