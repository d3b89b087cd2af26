/*
 * Builds the texts of the status strip from the session and the notice that caused the redraw. An
 * empty text means that the field has nothing to show. The capture and script fields both go
 * through ShortenedField, while the status field chooses between the modem's result and the
 * transfer's progress.
 */
#include "shell/status_text.h"

#include <cstdio>
#include <variant>

#include "platform/charset.h"
#include "shell/main_layout.h"
#include "transfer/paketo.h"

namespace korvane {

std::string TransferStatusText(uint16_t progress) {
  // The special values are negative, so the same 16 bits are read as signed for them: 65535 is -1.
  const auto value = static_cast<int16_t>(progress);
  if (value == PAKETO_PROGRESS_SYNCHRONISING) return "Synchronisieren...";
  if (value == PAKETO_PROGRESS_CRC) return "XModem CRC";
  // Widened before multiplying, as 65535 blocks make 8388480 bytes. A progress of 3 gives 384.
  const uint32_t bytes = static_cast<uint32_t>(progress) * 128u;
  char text[48];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(bytes));
  static const std::string suffix = Utf8ToAnsi(" Bytes übertragen");
  return text + suffix;
}

std::string ShortenedField(std::string_view prefix, std::string_view name,
                           const TextMeasure& measure) {
  std::string_view rest = name;
  bool cut = false;
  // Only the name is measured; the prefix and the "..." come on top of the allowed width. An empty
  // rest ends the loop whatever the measure says.
  while (!rest.empty() && measure(rest) > kShortenedNameWidth) {
    rest.remove_prefix(1);
    cut = true;
  }
  std::string text(prefix);
  if (cut) text += "...";
  text += rest;
  return text;
}

std::string CaptureFieldText(bool logging, std::string_view logFileName,
                             const TextMeasure& measure) {
  if (!logging) return {};
  return ShortenedField("Protokoll-Datei: ", logFileName, measure);
}

std::string ScriptFieldText(const SessionState& session, const TextMeasure& measure) {
  if (session.ScriptDone) return {};
  return ShortenedField("Skript: ", session.ScriptToRun, measure);
}

std::string StatusFieldText(const SessionState& session, const Notice& cause) {
  // A modem result still held when a transfer starts stays hidden until the transfer is over.
  if (!session.ResultText.empty() && !session.TransferActive) {
    return "Status: " + session.ResultText;
  }
  if (!session.TransferActive) return {};
  if (const auto* result = std::get_if<ShowResult>(&cause)) return "Status: " + result->text;
  if (const auto* text = std::get_if<XferText>(&cause)) return "Status: " + text->text;
  const auto* progress = std::get_if<XferInfo>(&cause);
  return "Status: " + TransferStatusText(progress != nullptr ? progress->progress : 0);
}

}  // namespace korvane
