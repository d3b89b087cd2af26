#include "shell/ui/commands/terminal_font_command.h"

#include <QFontDialog>
#include <QFontInfo>
#include <algorithm>
#include <string>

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
  const QFont& font = *chosen;
  // A size in points the profile can keep; a font given in pixels gets the nearest.
  int points = font.pointSize();
  if (points <= 0) points = QFontInfo(font).pointSize();
  points = std::clamp(points, DisplaySettings::kMinFontSize, DisplaySettings::kMaxFontSize);
  const std::string family = font.family().toStdString();
  const std::string ansi = Utf8ToAnsi(family);
  if (AnsiToUtf8(ansi) != family) {
    // A name the profile's character set cannot hold: this run shows the face, the profile
    // keeps the one it had.
    QFont shown(font.family(), points);
    shown.setStyleHint(QFont::TypeWriter);
    shown.setFixedPitch(true);
    terminal_.SetTerminalFont(shown);
    return;
  }
  settings_.FontFace = ansi;
  settings_.FontSize = points;
  // The face and size as the profile keeps them (a style chosen besides would not come back at
  // the next start).
  if (const std::optional<QFont> kept = StoredTerminalFont(settings_)) {
    terminal_.SetTerminalFont(*kept);
  }
}

}  // namespace korvane
