#include "terminal/received_char_pipeline.h"

#include <algorithm>
#include <cstdio>

#include "platform/charset.h"

namespace korvane {

namespace {

constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

bool Contains(std::string_view line, std::string_view word) {
  return line.find(word) != std::string_view::npos;
}

}  // namespace

std::string ExtractResultText(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] >= 'A' && line[i] <= 'Z') return std::string(line.substr(i));
  }
  return std::string();
}

std::string CaptureTimeStamp(int secondsOfDay) {
  constexpr int kSecondsPerDay = 86400;
  const int s = std::clamp(secondsOfDay, 0, kSecondsPerDay - 1);
  char stamp[32];  // room for any int, though the clamp keeps it to two digits each
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", s / 3600, s / 60 % 60, s % 60);
  return stamp;
}

bool IsDialFailureLine(std::string_view line) {
  // The result words a modem gives for a dial that cannot even start or gets no answer; a
  // line of their own, so that the echo of a dialled text holding one does not count.
  constexpr std::string_view kBlanks = " \t\n";
  const size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return false;
  line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
  return line == "NO DIALTONE" || line == "NO ANSWER" || line == "ERROR";
}

ReceivedCharPipeline::ReceivedCharPipeline(SessionState& session, LineBuffer& lines,
                                           TerminalView& view, MainWindowNotices& notices,
                                           PortWriter& port)
    : session_(session), lines_(lines), view_(view), notices_(notices), port_(port) {}

void ReceivedCharPipeline::SendTyped(char ch, std::string_view typedBytes) {
  if (!typedBytes.empty()) {
    port_.PortWrite(typedBytes.data(), static_cast<int16_t>(typedBytes.size()));
    return;
  }
  const std::string bytes = LineBytesOfAnsi(ch, charset_);
  port_.PortWrite(bytes.data(), static_cast<int16_t>(bytes.size()));
}

bool ReceivedCharPipeline::ShowsTyped() const {
  // With the port unusable a typed character is shown locally instead of being sent.
  return session_.PortFailed || (session_.LocalEcho && !port_.RemoteEchoes());
}

void ReceivedCharPipeline::HandleChar(uint8_t byte, bool received) {
  Handle(byte, received, {});
}

void ReceivedCharPipeline::HandleReceivedText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(LineBuffer::FindLineControl(text, i), text.size());
    if (end - i > 1 && TakesRuns()) {
      HandleRun(text.substr(i, end - i));
      i = end;
    } else {
      Handle(static_cast<uint8_t>(text[i]), true, {});
      ++i;
    }
  }
}

bool ReceivedCharPipeline::TakesRuns() const {
  const SessionState& s = session_;
  return !s.Dialling && !(runner_ != nullptr && s.ScriptInProgress()) && lines_.Count() > 0;
}

void ReceivedCharPipeline::HandleRun(std::string_view run) {
  // What Handle does for each of these characters: none of them ends a line, is a line feed,
  // reaches the capture file or is offered to a script; each lengthens the response line (as
  // far as it is counted) and the current line, and the view is told.
  SessionState& s = session_;
  if (s.ResponseLine.size() < kMaxCountedText) {
    s.ResponseLine.append(
        run.substr(0, std::min(run.size(), kMaxCountedText - s.ResponseLine.size())));
  }
  const int16_t linesBefore = lines_.Count();
  s.LastChar = run.back();
  int16_t width = 0;
  lines_.AddText(run, width);
  if (view_.UpdateAfterChar(linesBefore)) return;  // scrolled back
  view_.DrawAfterChar(run.back(), linesBefore, width);
}

void ReceivedCharPipeline::HandleTypedChar(uint8_t byte, std::string_view lineBytes) {
  Handle(byte, false, lineBytes);
}

void ReceivedCharPipeline::Handle(uint8_t byte, bool received, std::string_view typedBytes) {
  SessionState& s = session_;
  const char ch = static_cast<char>(byte);

  // A typed character that is not shown goes to the port and nowhere else.
  if (!received && !ShowsTyped()) {
    SendTyped(ch, typedBytes);
    return;
  }

  // The line as it was before this character, for the script; only copied while a script can
  // be offered it, since the copy is the costliest step for an ordinary character.
  const bool feedsScript = runner_ != nullptr && s.ScriptInProgress();
  const std::string saved = feedsScript ? s.ResponseLine : std::string();

  if (s.Dialling) {
    HandleModemResponse(ch);
    return;
  }

  if (ch == kCarriageReturn) {
    EndConnectionOnLineEnd();
  } else {
    s.AppendToResponseLine(ch);
  }

  const int16_t linesBefore = lines_.Count();

  // A line feed right after a carriage return belongs to that line end: dropped completely.
  if (s.LastChar == kCarriageReturn && ch == kLineFeed) {
    s.LastChar = 0;
    s.ResponseLine.clear();
    return;
  }
  s.LastChar = ch;

  // The finished line goes to the capture file before the carriage return reaches the buffer.
  if (ch == kCarriageReturn && capture_ != nullptr && capture_->IsOpen()) {
    std::string line;
    if (stamp_clock_ != nullptr) line = CaptureTimeStamp(stamp_clock_->SecondsOfDay());
    if (lines_.Count() > 0) line += lines_.Line(static_cast<int16_t>(lines_.Count() - 1));
    line += "\r\n";
    if (!capture_->Write(line) && capture_failed_) capture_failed_();
  }

  // The script sees the line so far; a line's first character is never offered alone.
  if (feedsScript && s.ScriptInProgress() && !saved.empty()) {
    std::string offered = saved;
    if (ch != kCarriageReturn) offered.push_back(ch);
    runner_->RunScriptStep(CapText(offered, kMaxCountedText));
  }

  int16_t width = 0;
  lines_.AddChar(ch, width);

  if (view_.UpdateAfterChar(linesBefore)) return;  // scrolled back

  if (!received) SendTyped(ch, typedBytes);

  view_.DrawAfterChar(ch, linesBefore, width);
}

void ReceivedCharPipeline::HandleModemResponse(char ch) {
  SessionState& s = session_;
  if (ch != kCarriageReturn) {
    s.AppendToResponseLine(ch);
    return;
  }
  const std::string line = s.ResponseLine;
  if (Contains(line, "NO CARRIER") || Contains(line, "BUSY") || IsDialFailureLine(line)) {
    s.SetResultText(ExtractResultText(line));
    notices_.Send(ShowHint{});
    s.OffHook = false;
    notices_.Send(ShowHook{});
    s.ScriptDone = true;
    if (monitor_ != nullptr) monitor_->CloseScriptMonitor();
  }
  if (Contains(line, "CONNECT")) {
    s.SetResultText(ExtractResultText(line));
    view_.Beep();
    s.Dialling = false;
    s.Connected = true;
    s.ConnectFresh = true;
    notices_.Send(ShowStatus{});
    notices_.Send(ShowHint{});
    view_.TakeFocus();
  }
  s.ResponseLine.clear();
}

void ReceivedCharPipeline::EndConnectionOnLineEnd() {
  SessionState& s = session_;
  const std::string& line = s.ResponseLine;
  const bool ends = Contains(line, "NO CARRIER") ||
                    (s.Connected && (line == "OK" || line == std::string_view("\nOK")));
  if (ends) {
    s.OffHook = false;
    notices_.Send(ShowHook{});
    s.Connected = false;
    notices_.Send(ShowStatus{});
    s.ResultText.clear();
    notices_.Send(ShowHint{});
  }
  s.ResponseLine.clear();
}

}  // namespace korvane
