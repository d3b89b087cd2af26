// The screen of the ANSI display: a VT terminal emulation (the terminal emulation library,
// kept behind this class) fed with the received bytes of the OEM character set. It keeps the
// cell grid with cursor addressing, erasing, scroll regions, inserted and deleted lines, the
// SGR colours and auto-wrap at the last column; answers the device status report (ESC[6n) and
// the other queries of its terminal type through the answer sink; and keeps the newest 1000
// lines that scrolled off the top.
//
// What it adds to the library: on a code page 437 line the bytes from 0x80 on show their glyphs,
// on a UTF-8 line what is not well-formed UTF-8 shows as the replacement character (the
// library only ever gets well-formed UTF-8) and a wide character takes two cells; DEL shows
// nothing; the position-only save and restore of the cursor (ESC[s and ESC[u, beside ESC 7 and
// ESC 8, which keep the character sets as well); the colours of the era (bold as bright
// foreground, blink as bright background, the sixteen colours of ansi_cell.h), with the reverse
// screen (DECSCNM) swapping only the default colours; concealed text (SGR 8) stored as blanks;
// the repetition of the last character (REP, sent again, so a wide one wraps as it would);
// the cursor report counted from the scroll region's top in origin mode; the answer to
// DECREQTPARM; the blank of DEC graphics at 0x5F; the switch to 132 or 80 columns (DECCOLM),
// which clears the screen; and the rows changed since the painter last asked, so that the
// window paints once a frame whatever arrived meanwhile.
//
// Rows: 0 to Rows() - 1 are the screen; -1 is the newest line of the scroll-back, down to
// -ScrollbackCount().
//
// Received bytes are untrusted: every sequence is bounded by the splitter before the library
// sees it, and the screen keeps the library's cursor on the grid whatever arrived or however
// the screen was resized.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"
#include "terminal/ansi_cell.h"
#include "terminal/ansi_key.h"
#include "terminal/escape_sequence_splitter.h"
#include "terminal/line_charset.h"

namespace korvane {

class AnsiScreen {
 public:
  static constexpr int kDefaultRows = 25;
  static constexpr int kDefaultColumns = 80;
  static constexpr int kScrollbackLines = 1000;
  // The smallest screen: a line of double width (ESC # 6) is half as wide, and the library
  // cannot keep its cursor on a line of no cells.
  static constexpr int kMinRows = 1;
  static constexpr int kMinColumns = 2;

  // Where the emulation's answers and key sequences go (to the serial line).
  using AnswerSink = std::function<void(std::string_view bytes)>;

  AnsiScreen(int rows = kDefaultRows, int columns = kDefaultColumns);
  ~AnsiScreen();
  AnsiScreen(const AnsiScreen&) = delete;
  AnsiScreen& operator=(const AnsiScreen&) = delete;

  void SetAnswerSink(AnswerSink sink) { answer_ = std::move(sink); }

  // Received bytes (in the line's character set), in order; any split of a stream gives the
  // same screen.
  void Feed(std::string_view received);

  // The line's character set (code page 437 at first). A character cut by the change shows as
  // the replacement character.
  void SetLineCharset(LineCharset charset);
  LineCharset Charset() const { return charset_; }

  // The screen takes a new size (at least kMinRows by kMinColumns); what no longer fits at the
  // bottom moves into the scroll-back, as a shorter window shows the newest rows. As terminals
  // do, the scroll region becomes the whole screen again; the cursor stays where it was or
  // moves onto the nearest cell of the grid, and a sequence cut by the resize is dropped.
  void Resize(int rows, int columns);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // The columns a remote switched to (DECCOLM: 132 or 80), which the screen keeps whatever its
  // grid would be; 0 before any switch.
  int ColumnMode() const { return column_mode_; }
  // How a row (see above) is drawn; the scroll-back's rows as they are.
  LineSize RowSize(int row) const;

  // The cell at a row (see above) and column; a blank for a place off the grid.
  AnsiCell Cell(int row, int column) const;
  int ScrollbackCount() const { return static_cast<int>(scrollback_.size()); }

  // Text rows: numbers that stay with a row's text as lines go up into the scroll-back,
  // counted from the first line that ever went there. A row (see above) and its text row, both
  // ways; the oldest text row still kept is the scroll-back's oldest line.
  int64_t TextRowOf(int row) const { return lines_scrolled_off_ + row; }
  int64_t RowOfText(int64_t textRow) const { return textRow - lines_scrolled_off_; }
  int64_t OldestTextRow() const { return lines_scrolled_off_ - ScrollbackCount(); }

  // The cursor, on the screen's rows.
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursor_visible_; }

  // The text of a row from column `from` to column `to` (exclusive), as UTF-8, blanks at its
  // end dropped; a wide character counts once.
  std::string RowText(int row, int from, int to) const;

  // Sends the key's VT sequence through the answer sink.
  void SendKey(AnsiKey key, KeyModifiers modifiers);

  // The screen rows changed since the last call (first and last, inclusive), or false when
  // none changed; and the lines that went into the scroll-back since the last call.
  bool TakeChangedRows(int& first, int& last);
  int TakeScrolledLines();

  // The library calls these back; not for other callers.
  struct Library;

 private:
  void MarkRows(int first, int last);
  void PushLine(std::vector<AnsiCell> line);
  // Hands bytes to the library; FlushLibrary reports what changed.
  void WriteLibrary(std::string_view utf8);
  void FlushLibrary();
  // Puts the library's cursor back onto the grid when it has left it.
  void KeepCursorOnGrid();

  // What the screen follows of the stream besides the library, for what the library does not
  // do itself or does otherwise.
  struct CharacterSets {
    char designated[2] = {'B', 'B'};  // G0 and G1 (ESC ( F, ESC ) F)
    int shifted = 0;                  // which of them is in use (SI: G0, SO: G1)
    bool operator==(const CharacterSets&) const = default;
  };
  enum class Hold : uint8_t { None, Escape, EscapeSequence, Csi };
  // The characters a received byte completes in the line's character set (0, 1 or 2 of them
  // on a UTF-8 line), in `characters`; their count.
  int LineCharacters(uint8_t b, uint32_t (&characters)[2]);
  // A received byte of text (not part of any sequence) into `out` as the library is to take it.
  void AppendText(uint8_t b, std::string& out);
  // How many bytes at the front of `received` are plain text that shows as it is (see
  // AppendPlainText); none unless between sequences.
  size_t PlainTextRun(std::string_view received) const;
  // Such a run into `out`, as AppendText takes each of its bytes.
  void AppendPlainText(std::string_view run, std::string& out);
  // A plain CSI sequence whole at the front of `received`, taken by the splitter (see
  // EscapeSequenceSplitter::TakePlainCsi): its length, or 0 with nothing taken.
  size_t PlainCsi(std::string_view received);
  // A character shown as text: concealed, as DEC graphics have it, kept for REP.
  void AppendShown(uint32_t character, std::string& out);
  // A received byte of a control or a control string, as the library is to take it.
  void AppendUnshown(uint8_t b, std::string& out);
  // An escape sequence other than CSI that the library has been given up to its final byte.
  void EscapeEnded(char final, std::string& out);
  // A whole CSI sequence: its parameters and intermediates (held_) and final byte; passed on
  // to the library into `out`, or done here.
  void CsiEnded(char final, std::string& out);
  // Of those, one without private markers or intermediates whose list (`list`) is plain
  // numbers: done or followed here; true when the library is to get it as it came.
  bool PlainCsiEnded(char final, std::string_view list, std::string& out);
  void SwitchColumns(int columns, std::string& out);
  void ForgetHold();
  // The state after a reset (RIS or DECSTR) of what is followed here.
  void ResetFollowed();

  std::unique_ptr<Library> library_;
  AnswerSink answer_;
  int rows_;
  int columns_;
  bool cursor_visible_ = true;
  std::deque<std::vector<AnsiCell>> scrollback_;
  int changed_first_ = -1;
  int changed_last_ = -1;
  int scrolled_ = 0;
  int64_t lines_scrolled_off_ = 0;  // every line that went into the scroll-back
  // The cursor position of the last ESC[s; where ESC[u returns to.
  int saved_row_ = 0;
  int saved_column_ = 0;
  // A CSI sequence is held back whole until its final byte, to see whether the library is to
  // have it; an ESC until the next byte tells whether it opens one.
  Hold hold_ = Hold::None;
  std::string held_;             // the CSI's bytes after ESC [ (bounded by the splitter)
  std::string escape_;           // the intermediates of the escape sequence under way
  bool in_string_ = false;       // a control string (DCS, OSC ...) is under way
  CharacterSets sets_;           // in use now
  CharacterSets saved_sets_;     // as ESC 7 saved them
  bool origin_mode_ = false;     // DECOM
  int region_top_ = 0;           // the scroll region's top row
  bool concealed_ = false;       // SGR 8
  bool reverse_screen_ = false;  // DECSCNM
  int column_mode_ = 0;          // see ColumnMode
  std::string last_text_;        // the graphic character just shown, as the library took it (REP)
  // Follows the stream as the library does, bounding each sequence.
  EscapeSequenceSplitter splitter_;
  LineCharset charset_ = LineCharset::Oem;
  Utf8StreamDecoder decoder_;  // a UTF-8 line's characters, which may come split
  std::string utf8_;           // the bytes of one Feed as the library takes them
  int separators_ = 0;         // CSI separators in a row the library has taken
};

}  // namespace korvane
