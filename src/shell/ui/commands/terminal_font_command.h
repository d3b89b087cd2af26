// "Schri&ft..." in "&Einstellungen": the system's font dialog, offering only fixed-pitch faces
// and starting at the terminal's font; the face and size chosen go to the terminal window at
// once and into the display settings, which keep them in KORVANE.INI. At the start the terminal
// takes the font the profile names; without one it keeps the system's fixed font.
#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

#include "shell/commands/command_table.h"
#include "shell/display_settings.h"
#include "terminal/ui/com_interior.h"

namespace korvane {

// The font a profile's face (ANSI) and size stand for; nothing for no face.
std::optional<QFont> StoredTerminalFont(const DisplaySettings& settings);

class TerminalFontCommand {
 public:
  // Asks the user for a font, starting at `current`; nothing when cancelled. The system's font
  // dialog unless a test puts in another.
  using Chooser = std::function<std::optional<QFont>(const QFont& current)>;

  // The owner, terminal and settings must outlive the command.
  TerminalFontCommand(QWidget& owner, ComInterior& terminal, DisplaySettings& settings,
                      Chooser chooser = {});

  void Register(CommandTable& table);
  // The profile's font to the terminal, when it names one.
  void ApplyStored();
  // The command.
  void Choose();

 private:
  QWidget& owner_;
  ComInterior& terminal_;
  DisplaySettings& settings_;
  Chooser chooser_;
};

}  // namespace korvane
