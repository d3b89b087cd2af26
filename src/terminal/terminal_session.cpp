#include "terminal/terminal_session.h"

#include <optional>
#include <utility>

#include "platform/charset.h"
#include "platform/utf8.h"
#include "terminal/pasted_text.h"
#include "terminal/received_char_pipeline.h"
#include "terminal/serial_link.h"
#include "terminal/terminal_identity.h"

namespace korvane {

namespace {

// Room in the transmit queue a key of the ANSI display needs (its longest VT sequence fits).
constexpr int kAnsiKeyRoom = 16;
// Room a typed character needs on a UTF-8 line: up to four bytes; one on an OEM line.
constexpr int kUtf8CharRoom = 4;
// One slice of waiting typed input: at most this long, the clock read every so many pieces.
constexpr uint32_t kKeySliceMilliseconds = 8;
constexpr int kKeysPerClockReading = 64;

}  // namespace

void TerminalSession::ViewSlot::Beep() {
  if (view != nullptr) view->Beep();
}

void TerminalSession::ViewSlot::TakeFocus() {
  if (view != nullptr) view->TakeFocus();
}

bool TerminalSession::ViewSlot::UpdateAfterChar(int16_t linesBefore) {
  return view != nullptr && view->UpdateAfterChar(linesBefore);
}

void TerminalSession::ViewSlot::DrawAfterChar(char ch, int16_t linesBefore, int16_t width) {
  if (view != nullptr) view->DrawAfterChar(ch, linesBefore, width);
}

TerminalSession::TerminalSession(Links links, int16_t charWidth)
    : session_(links.session),
      clock_(links.clock),
      lines_(LineBuffer::kTerminalLines, charWidth),
      link_(std::make_unique<SerialLink>(
          SerialLink::Links{links.session, view_, links.questions, links.menu, links.clock,
                            std::move(links.programDirectory), std::move(links.opener),
                            std::move(links.profilePath), std::move(links.run), &links.notices})),
      pipeline_(std::make_unique<ReceivedCharPipeline>(links.session, lines_, view_, links.notices,
                                                       *link_)) {
  pipeline_->SetScriptMonitorCloser(&links.monitor);
  pipeline_->SetCaptureFile(&links.capture);
  // The handler tells the user in a message box; the screen shows what came before.
  pipeline_->SetCaptureFailureHandler([this, failed = std::move(links.captureFailed)] {
    feed_.Flush();
    if (failed) failed();
  });
  link_->SetPipeline(pipeline_.get());
  link_->SetZmodemAutoStart(&zmodem_start_);
  // The screen's answers (the cursor report and the other queries) and its keys go straight
  // to the line.
  screen_.SetAnswerSink([this](std::string_view bytes) {
    link_->PortWrite(bytes.data(), static_cast<int16_t>(bytes.size()));
  });
}

TerminalSession::~TerminalSession() = default;

void TerminalSession::Attach(TerminalView* view, TerminalDisplay* display) {
  view_.view = view;
  display_ = display;
}

void TerminalSession::Open() {
  link_->Open();
  TellTerminal();
}

void TerminalSession::Close() {
  link_->Store();
}

PortWriter& TerminalSession::Port() {
  return *link_;
}

void TerminalSession::SetScriptStepRunner(ScriptStepRunner* runner) {
  pipeline_->SetScriptStepRunner(runner);
  link_->SetScriptStepRunner(runner);
}

TerminalSession::PollPace TerminalSession::Poll() {
  const int taken = link_->Poll();
  const SessionState& s = session_;
  PollPace pace;
  pace.taken = taken;
  pace.timed = s.Dialling || s.ScriptInProgress() || s.TransferActive;
  pace.busy = taken > 0 || pace.timed;
  // The port may have changed (the port settings open one when there was none).
  pace.port = s.PortOpened && !s.PortFailed ? link_->PortId() : -1;
  if (pace.port != watched_port_) {
    watched_port_ = pace.port;
    wake_handle_ = pace.port >= 0 ? GetCommEventHandle(static_cast<int16_t>(pace.port)) : -1;
  }
  pace.wakeHandle = wake_handle_;
  pace.watch = wake_handle_ >= 0 && !s.TransferActive;
  pace.zmodemStart = zmodem_start_.Pending();
  return pace;
}

void TerminalSession::ReceiveChar(uint8_t ch) {
  pipeline_->HandleChar(ch, true);
}

void TerminalSession::TypeChar(uint8_t ch) {
  TypeCodePoint(AnsiToUnicode(ch));
}

void TerminalSession::TypeCodePoint(char32_t codePoint) {
  const auto ch = static_cast<uint8_t>(UnicodeToAnsi(codePoint));
  // The bytes it goes out as: its OEM byte, or its UTF-8 (also for what ANSI has no place for).
  std::string bytes;
  if (Charset() == LineCharset::Utf8) {
    AppendUtf8(bytes, static_cast<uint32_t>(codePoint));
  } else {
    bytes.push_back(AnsiToOem(static_cast<char>(ch)));
  }
  const bool shown = pipeline_->ShowsTyped();
  pipeline_->HandleTypedChar(ch, bytes);
  // What the pipeline shows of a typed character, the ANSI screen shows too.
  if (ansi_ && shown && !session_.Dialling) {
    feed_.Echo(bytes);
    if (display_ != nullptr) display_->ScreenChanged();
  }
}

int TerminalSession::CharRoom() const {
  return Charset() == LineCharset::Utf8 ? kUtf8CharRoom : 1;
}

void TerminalSession::ReturnToNewest() {
  if (display_ != nullptr) display_->ReturnToNewest();
}

TerminalSession::Typed TerminalSession::TypeKey(uint8_t ch) {
  if (!pending_keys_.Empty() || link_->TransmitRoom() < CharRoom()) {
    const char c = static_cast<char>(ch);
    pending_keys_.AddChars(std::string_view(&c, 1));
    return Typed::Waiting;
  }
  ReturnToNewest();
  TypeChar(ch);
  return Typed::Sent;
}

TerminalSession::Typed TerminalSession::TypeText(std::string_view utf8) {
  Typed typed = Typed::Sent;
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<uint32_t> cp = DecodeUtf8(utf8, i);
    const char32_t c = cp ? static_cast<char32_t>(*cp) : U'?';
    if (typed == Typed::Waiting || !pending_keys_.Empty() || link_->TransmitRoom() < CharRoom()) {
      pending_keys_.AddText(std::u32string_view(&c, 1));
      typed = Typed::Waiting;
      continue;
    }
    ReturnToNewest();
    TypeCodePoint(c);
  }
  return typed;
}

TerminalSession::Typed TerminalSession::TypeAnsiKey(AnsiKey key, KeyModifiers modifiers) {
  if (!pending_keys_.Empty() || link_->TransmitRoom() < kAnsiKeyRoom) {
    pending_keys_.AddKey(key, modifiers);
    return Typed::Waiting;
  }
  ReturnToNewest();
  screen_.SendKey(key, modifiers);
  return Typed::Sent;
}

bool TerminalSession::Paste(std::string_view utf8) {
  // During a transfer the port carries its blocks; a typed byte among them would damage them.
  if (session_.TransferActive) return false;
  pending_keys_.AddText(PastedCharacters(utf8));
  return true;
}

bool TerminalSession::ReadyForTyping() {
  return pending_keys_.Empty() && link_->TransmitRoom() >= CharRoom();
}

int TerminalSession::SendPendingKeys() {
  if (sending_keys_ || pending_keys_.Empty()) return -1;
  // While a file transfer has the port, a typed byte would land among its blocks.
  if (session_.TransferActive) return kPollInterval;
  sending_keys_ = true;
  const uint32_t start = clock_.Ticks();
  int room = link_->TransmitRoom();
  int next = 0;  // the time to the next slice; -1 when everything went out
  for (int sent = 0;; ++sent) {
    if (pending_keys_.Empty()) {
      next = -1;
      break;
    }
    const PendingKeys::Piece piece = pending_keys_.Front();
    int needed = piece.isKey ? kAnsiKeyRoom : 1;
    if (!piece.isKey && Charset() == LineCharset::Utf8) {
      std::string utf8;
      AppendUtf8(utf8, static_cast<uint32_t>(piece.codePoint));
      needed = static_cast<int>(utf8.size());
    }
    if (room < needed) {
      // The line takes no more now: another look once it has had a tick to drain.
      next = kPollInterval;
      break;
    }
    if (sent > 0 && sent % kKeysPerClockReading == 0 &&
        TickDistance(clock_.Ticks(), start) >= kKeySliceMilliseconds) {
      break;  // the rest at the next turn, after what else is waiting (paints, keys)
    }
    pending_keys_.PopFront();
    // Each piece as the key the user typed; a message box of the capture may have let the
    // user scroll back meanwhile.
    ReturnToNewest();
    if (piece.isKey) {
      screen_.SendKey(piece.key, piece.modifiers);
    } else {
      TypeCodePoint(piece.codePoint);
    }
    if (room != SerialLink::kUnlimitedRoom) room -= needed;
  }
  sending_keys_ = false;
  return next;
}

void TerminalSession::SetAnsiDisplay(bool on) {
  if (on == ansi_) return;
  feed_.Flush();
  ansi_ = on;
  link_->SetAnsiFeed(on ? &feed_ : nullptr);
  TellTerminal();
}

void TerminalSession::SetCaptureTimeStamps(bool on) {
  pipeline_->SetCaptureTimeStamps(on ? &clock_ : nullptr);
}

void TerminalSession::SetLineCharset(LineCharset charset) {
  feed_.Flush();
  screen_.SetLineCharset(charset);
  link_->SetLineCharset(charset);
  pipeline_->SetLineCharset(charset);
}

void TerminalSession::TellTerminal() {
  link_->SetTerminal(ansi_ ? AnsiDisplayIdentity(screen_.Columns(), screen_.Rows())
                           : LineDisplayIdentity());
}

void TerminalSession::EndDialByClick() {
  session_.Dialling = false;
}

}  // namespace korvane
