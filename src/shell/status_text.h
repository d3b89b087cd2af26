// The texts of the status strip's three fields: the capture file, the running script, and the
// modem result or the progress of a file transfer. Texts are ANSI bytes as the session holds
// them; the window converts them for drawing and gives its own pixel measure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "session/notices.h"
#include "session/session_state.h"

namespace korvane {

// The pixel width of an ANSI text in the strip's font.
using TextMeasure = std::function<int(std::string_view)>;

// The progress part of the status field for a progress value of the transfer: -1
// "Synchronisieren...", -2 "XModem CRC", anything else the value (unsigned) times 128 with
// " Bytes übertragen".
std::string TransferStatusText(uint16_t progress);

// prefix + name, where a name wider than kShortenedNameWidth loses characters from its start
// until it fits and is then shown after "...".
std::string ShortenedField(std::string_view prefix, std::string_view name,
                           const TextMeasure& measure);

// "Protokoll-Datei: " and the shortened name while capturing; empty otherwise.
std::string CaptureFieldText(bool logging, std::string_view logFileName,
                             const TextMeasure& measure);

// "Skript: " and the shortened ScriptToRun while a script runs (ScriptDone false); empty
// otherwise.
std::string ScriptFieldText(const SessionState& session, const TextMeasure& measure);

// The status field for a redraw caused by `cause`: the modem result outside a transfer; during
// one the result text a ShowResult carries, the progress text an XferText carries, or the
// progress an XferInfo carries (any other
// cause counts as progress 0); empty when there is nothing.
std::string StatusFieldText(const SessionState& session, const Notice& cause);

}  // namespace korvane
