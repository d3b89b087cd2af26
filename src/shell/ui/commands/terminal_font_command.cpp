#include "shell/ui/commands/terminal_font_command.h"

#include <QFontDialog>
#include <QFontInfo>
#include <algorithm>

#include "platform/charset.h"
#include "session/command.h"

namespace korvane {

std::optional<QFont> StoredTerminalFont(const DisplaySettings& settings) {
  if (settings.FontFace.empty() || settings.FontSize <= 0) return std::nullopt;
  QFont font(QString::fromStdString(AnsiToUtf8(settings.FontFace)), settings.FontSize);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

TerminalFontCommand::TerminalFontCommand(QWidget& owner, ComInterior& terminal,
                                         DisplaySettings& settings, Chooser chooser)
    : owner_(owner), terminal_(terminal), settings_(settings), chooser_(std::move(chooser)) {
  if (!chooser_) {
    chooser_ = [this](const QFont& current) -> std::optional<QFont> {
      bool ok = false;
      const QFont font = QFontDialog::getFont(&ok, current, &owner_, QString::fromUtf8("Schrift"),
                                              QFontDialog::MonospacedFonts);
      if (!ok) return std::nullopt;
      return font;
    };
  }
}

void TerminalFontCommand::Register(CommandTable& table) {
  table.Add(Command::FontChoice, [this] { Choose(); });
}

void TerminalFontCommand::ApplyStored() {
  if (const std::optional<QFont> font = StoredTerminalFont(settings_)) {
    terminal_.SetTerminalFont(*font);
  }
}

void TerminalFontCommand::Choose() {
  const std::optional<QFont> chosen = chooser_(terminal_.TerminalFont());
  if (!chosen) return;
  QFont font = *chosen;
  // A size in points the profile can keep; a font given in pixels gets the nearest.
  int points = font.pointSize();
  if (points <= 0) points = QFontInfo(font).pointSize();
  points = std::clamp(points, DisplaySettings::kMinFontSize, DisplaySettings::kMaxFontSize);
  font.setPointSize(points);
  settings_.FontFace = Utf8ToAnsi(font.family().toStdString());
  settings_.FontSize = points;
  terminal_.SetTerminalFont(font);
}

}  // namespace korvane
