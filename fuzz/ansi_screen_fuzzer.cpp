// What a remote system sends to the ANSI display, with the window resized in between: the bytes
// go through the feed (the splitter, and the screen behind it) as the serial link hands them on,
// and after every step the cursor must be on the grid and a cursor report must name a cell of
// it. Either character set may be the line's, switched in between; on a UTF-8 line every wide
// character covers the cell to its right, and the row text is well-formed UTF-8. The splitter
// takes the received stream in runs as it takes it byte by byte.
//
// The input is the received stream, with 0xFF as a prefix for what is not received:
//   FF FF        a received 0xFF
//   FF 'R' r c   the window takes 1 + r % 70 rows and 1 + c % 200 columns
//   FF 'P'       the poll round ends (the screen takes what came)
//   FF 'E' b     the user types b with local echo
//   FF 'Q'       the remote asks for the cursor's place (ESC [ 6 n)
//   FF 'U' b     the line's character set becomes UTF-8 (b odd) or code page 437 (b even)
//   FF other     ignored
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "terminal/ansi_feed.h"
#include "terminal/ansi_screen.h"
#include "terminal/escape_sequence_splitter.h"
#include "terminal/line_charset.h"

namespace {

constexpr std::uint8_t kCommand = 0xFF;
constexpr int kMaxRows = 70;
constexpr int kMaxColumns = 200;

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckScreen(korvane::AnsiScreen& screen) {
  Check(screen.CursorRow() >= 0 && screen.CursorRow() < screen.Rows());
  Check(screen.CursorColumn() >= 0 && screen.CursorColumn() < screen.Columns());
  int first = 0, last = 0;
  if (screen.TakeChangedRows(first, last)) Check(first >= 0 && last < screen.Rows());
  (void)screen.TakeScrolledLines();
}

// A cursor report (ESC [ row ; column R) names a cell of the grid.
void CheckReport(std::string_view answer, const korvane::AnsiScreen& screen) {
  if (answer.size() < 6 || answer.substr(0, 2) != "\x1b[" || answer.back() != 'R') return;
  const std::string text(answer.substr(2));
  char* end = nullptr;
  const long row = std::strtol(text.c_str(), &end, 10);
  if (*end != ';') return;
  const long column = std::strtol(end + 1, &end, 10);
  if (*end != 'R') return;
  Check(row >= 1 && row <= screen.Rows() && column >= 1 && column <= screen.Columns());
}

// The splitter takes a run of text or a plain CSI sequence whole as it takes each of its bytes
// (the serial link's first pass takes them so): every byte's role and what the emulation gets
// agree, and so does the state after them.
void CheckRunsAsBytes(std::string_view received) {
  korvane::EscapeSequenceSplitter bytewise, runwise;
  for (std::size_t i = 0; i < received.size();) {
    std::size_t n = runwise.TakeTextRun(received.substr(i));
    const bool text = n > 0;
    if (!text) n = runwise.TakePlainCsi(received.substr(i));
    if (n == 0) {
      const auto b = static_cast<std::uint8_t>(received[i++]);
      Check(runwise.Take(b) == bytewise.Take(b));
      Check(runwise.ForEmulation() == bytewise.ForEmulation());
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        const korvane::ByteRole role = bytewise.Take(static_cast<std::uint8_t>(received[i + k]));
        Check(role == (text ? korvane::ByteRole::Text : korvane::ByteRole::Sequence));
        Check(bytewise.ForEmulation() == korvane::EmulationInput::Byte);
      }
      i += n;
    }
    Check(runwise.SequenceEnded() == bytewise.SequenceEnded());
    Check(runwise.PlainCsiFinal() == bytewise.PlainCsiFinal());
    Check(runwise.InSequence() == bytewise.InSequence());
    Check(runwise.EndedStringOpener() == bytewise.EndedStringOpener());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::AnsiScreen screen;
  korvane::AnsiFeed feed(screen);
  screen.SetAnswerSink([&screen](std::string_view answer) { CheckReport(answer, screen); });

  std::string received;  // what came from the line, for CheckRunsAsBytes
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != kCommand || i + 1 == size) {
      (void)feed.Take(data[i], true);
      received.push_back(static_cast<char>(data[i]));
      continue;
    }
    const std::uint8_t command = data[++i];
    if (command == kCommand) {
      (void)feed.Take(kCommand, true);
      received.push_back(static_cast<char>(kCommand));
    } else if (command == 'R' && i + 2 < size) {
      feed.Flush();
      screen.Resize(1 + data[i + 1] % kMaxRows, 1 + data[i + 2] % kMaxColumns);
      i += 2;
      CheckScreen(screen);
    } else if (command == 'P') {
      feed.Flush();
      CheckScreen(screen);
    } else if (command == 'E' && i + 1 < size) {
      ++i;
      feed.Echo(std::string_view(reinterpret_cast<const char*>(data + i), 1));
      CheckScreen(screen);
    } else if (command == 'U' && i + 1 < size) {
      feed.Flush();
      ++i;
      screen.SetLineCharset(data[i] % 2 != 0 ? korvane::LineCharset::Utf8
                                             : korvane::LineCharset::Oem);
      CheckScreen(screen);
    } else if (command == 'Q') {
      feed.Flush();
      for (char c : std::string_view("\x1b[6n"))
        (void)feed.Take(static_cast<std::uint8_t>(c), true);
      received.append("\x1b[6n");
      feed.Flush();
    }
  }
  feed.Flush();
  CheckScreen(screen);
  CheckRunsAsBytes(received);

  // Every cell can be read, the scroll-back too; a wide character's right half is covered.
  for (int r = -screen.ScrollbackCount(); r < screen.Rows(); ++r) {
    Check(korvane::IsValidUtf8(screen.RowText(r, 0, screen.Columns())));
    for (int c = 0; c < screen.Columns(); ++c) {
      const korvane::AnsiCell cell = screen.Cell(r, c);
      // (A line of the scroll-back keeps the width it had, which may be more than the screen's.)
      if (cell.width == 2) Check(screen.Cell(r, c + 1).width == 0);
      if (cell.width == 0) Check(c > 0 && screen.Cell(r, c - 1).width == 2);
    }
  }
  return 0;
}
