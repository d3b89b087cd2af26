#include "terminal/ansi_screen.h"

#include <vterm.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/oem_glyphs.h"
#include "platform/utf8.h"

namespace korvane {
namespace {

constexpr char kEscape = 0x1B;
constexpr char kCancel = 0x18;
constexpr char kSubstitute = 0x1A;
constexpr char kCsiOpener = '[';
constexpr char kSaveCursor = 's';
constexpr char kRestoreCursor = 'u';
// REP, which repeats the last character shown.
constexpr uint8_t kRepeat = 'b';
// The first code point the library may draw two cells wide (Hangul Jamo); below it every
// printable character is narrow.
constexpr uint32_t kFirstMaybeWide = 0x1100;
// More repeats than any screen has cells do nothing more.
constexpr int kMaxRepeat = 100000;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDeleteByte = 0x7F;
constexpr uint8_t kFirstOemGlyph = 0x7F;
// The continuation bytes of UTF-8.
constexpr uint8_t kFirstContinuation = 0x80;
constexpr uint8_t kLastContinuation = 0xBF;
// The only DCS strings the library acts on are status requests (DECRQSS: "$q" and a setting),
// and it answers them well only for the settings it reports; for any other it hands an integer
// to a format's text field. So a DCS reaches it only as such a request, byte for byte.
constexpr uint8_t kDcsOpener = 'P';
constexpr std::string_view kReportedStatusRequests[] = {"$qm", "$qr", "$qs", "$q q", "$q\"q"};
// A blank at the home position, and the cursor back there.
constexpr std::string_view kFirstCharacter = " \r";
// Sets the scroll region to the whole screen.
constexpr std::string_view kWholeScrollRegion = "\x1b[r";
// What the library keeps in the cell after a double-width character.
constexpr uint32_t kWideContinuation = 0xFFFFFFFF;
constexpr int kPaletteSize = 16;

Rgb ToRgb(const VTermColor& c) {
  return (static_cast<Rgb>(c.rgb.red) << 16) | (static_cast<Rgb>(c.rgb.green) << 8) | c.rgb.blue;
}

// Whether the library may take the DCS string that just ended.
bool LibraryTakesDcs(const EscapeSequenceSplitter& splitter) {
  if (splitter.EndedStringOpener() != kDcsOpener) return true;
  if (!splitter.EndedStringIsShort()) return false;
  for (std::string_view request : kReportedStatusRequests) {
    if (splitter.EndedShortString() == request) return true;
  }
  return false;
}

}  // namespace

struct AnsiScreen::Library {
  AnsiScreen& owner;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;

  explicit Library(AnsiScreen& o) : owner(o) {}
  ~Library() {
    if (vt != nullptr) vterm_free(vt);
  }

  // A colour of a cell: 0 to 15 as a palette number, or -1 with the colour in `rgb`.
  int ColourNumber(const VTermColor& c, bool foreground, Rgb& rgb) const {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&c)) return kDefaultForeground;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&c)) return kDefaultBackground;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < kPaletteSize) return c.indexed.idx;
    VTermColor converted = c;
    vterm_screen_convert_color_to_rgb(screen, &converted);
    rgb = ToRgb(converted);
    return -1;
  }

  AnsiCell Resolve(const VTermScreenCell& cell) const {
    AnsiCell out;
    const uint32_t ch = cell.chars[0];
    out.glyph = (ch == 0 || ch == kWideContinuation) ? U' ' : static_cast<char32_t>(ch);
    Rgb fgRgb = 0, bgRgb = 0;
    int fg = ColourNumber(cell.fg, true, fgRgb);
    int bg = ColourNumber(cell.bg, false, bgRgb);
    if (cell.attrs.bold && fg >= 0 && fg < kBrightStep) fg += kBrightStep;
    if (cell.attrs.blink && bg >= 0 && bg < kBrightStep) bg += kBrightStep;
    out.foreground = fg >= 0 ? kAnsiPalette[fg] : fgRgb;
    out.background = bg >= 0 ? kAnsiPalette[bg] : bgRgb;
    if (cell.attrs.reverse) std::swap(out.foreground, out.background);
    out.underline = cell.attrs.underline != 0;
    out.width = ch == kWideContinuation ? 0 : static_cast<uint8_t>(cell.width == 2 ? 2 : 1);
    return out;
  }

  static int Damage(VTermRect rect, void* user) {
    static_cast<Library*>(user)->owner.MarkRows(rect.start_row, rect.end_row - 1);
    return 1;
  }
  static int MoveRect(VTermRect dest, VTermRect src, void* user) {
    AnsiScreen& s = static_cast<Library*>(user)->owner;
    s.MarkRows(dest.start_row, dest.end_row - 1);
    s.MarkRows(src.start_row, src.end_row - 1);
    return 1;
  }
  static int MoveCursor(VTermPos pos, VTermPos oldpos, int, void* user) {
    AnsiScreen& s = static_cast<Library*>(user)->owner;
    s.MarkRows(pos.row, pos.row);
    s.MarkRows(oldpos.row, oldpos.row);
    return 1;
  }
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    AnsiScreen& s = static_cast<Library*>(user)->owner;
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      s.cursor_visible_ = val->boolean != 0;
      const int row = s.CursorRow();
      s.MarkRows(row, row);
    }
    return 1;
  }
  static int Bell(void*) {
    return 1;  // the serial link beeps for a bell; the emulation stays silent
  }
  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    const Library& library = *static_cast<Library*>(user);
    std::vector<AnsiCell> line;
    line.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) line.push_back(library.Resolve(cells[c]));
    library.owner.PushLine(std::move(line));
    return 1;
  }
  static void Output(const char* bytes, size_t len, void* user) {
    AnsiScreen& s = static_cast<Library*>(user)->owner;
    if (s.answer_) s.answer_(std::string_view(bytes, len));
  }
};

namespace {

const VTermScreenCallbacks kScreenCallbacks = {
    &AnsiScreen::Library::Damage,     &AnsiScreen::Library::MoveRect,
    &AnsiScreen::Library::MoveCursor, &AnsiScreen::Library::SetTermProp,
    &AnsiScreen::Library::Bell,       nullptr,
    &AnsiScreen::Library::PushLine,   nullptr,
};

}  // namespace

AnsiScreen::AnsiScreen(int rows, int columns)
    : library_(std::make_unique<Library>(*this)),
      rows_(std::max(kMinRows, rows)),
      columns_(std::max(kMinColumns, columns)) {
  Library& l = *library_;
  l.vt = vterm_new(rows_, columns_);
  vterm_set_utf8(l.vt, 1);
  vterm_output_set_callback(l.vt, &Library::Output, &l);
  l.state = vterm_obtain_state(l.vt);
  l.screen = vterm_obtain_screen(l.vt);
  vterm_screen_set_callbacks(l.screen, &kScreenCallbacks, &l);
  vterm_screen_set_damage_merge(l.screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(l.screen, 1);
  // Colours 0 to 15 are the era's, also where the library turns them into RGB.
  for (int i = 0; i < kPaletteSize; ++i) {
    VTermColor c;
    vterm_color_rgb(&c, static_cast<uint8_t>(kAnsiPalette[i] >> 16),
                    static_cast<uint8_t>(kAnsiPalette[i] >> 8),
                    static_cast<uint8_t>(kAnsiPalette[i]));
    vterm_state_set_palette_color(l.state, i, &c);
  }
  // The library's REP repeats the last character shown and never ends before there was one; a
  // blank shown and taken back gives it one, whatever the remote sends (resets keep it).
  WriteLibrary(kFirstCharacter);
  FlushLibrary();
}

AnsiScreen::~AnsiScreen() = default;

void AnsiScreen::MarkRows(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first > last) return;
  if (changed_first_ < 0) {
    changed_first_ = first;
    changed_last_ = last;
  } else {
    changed_first_ = std::min(changed_first_, first);
    changed_last_ = std::max(changed_last_, last);
  }
}

namespace {

// A cell the library keeps as the right half of a wide character whose left half has gone (a
// character deleted or written over it) is a blank of its own.
void MendOrphanHalves(std::vector<AnsiCell>& line) {
  for (size_t c = 0; c < line.size(); ++c) {
    if (line[c].width == 0 && (c == 0 || line[c - 1].width != 2)) line[c].width = 1;
  }
}

}  // namespace

void AnsiScreen::PushLine(std::vector<AnsiCell> line) {
  MendOrphanHalves(line);
  if (scrollback_.size() >= static_cast<size_t>(kScrollbackLines)) scrollback_.pop_front();
  scrollback_.push_back(std::move(line));
  ++scrolled_;
  ++lines_scrolled_off_;
}

namespace {

// Whether a byte may stand inside a CSI parameter list without ending it, for the library:
// digits, separators, and the controls and fillers it acts on or skips there.
bool KeepsParameterList(uint8_t b) {
  if (b >= '0' && b <= ';') return true;  // digits, ':' and ';'
  return b < kFirstPrintable && b != kCancel && b != kSubstitute && b != kEscape;
}

}  // namespace

void AnsiScreen::WriteLibrary(std::string_view utf8) {
  // Whatever the splitter made of the stream, the library never gets more separators in a row
  // than a CSI may have: before one too many it gets a CAN, which ends any CSI and means
  // nothing elsewhere.
  size_t from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (!KeepsParameterList(b) && b != kDeleteByte) {
      separators_ = 0;
    } else if ((b == ';' || b == ':') && ++separators_ >= EscapeSequenceSplitter::kMaxParameters) {
      vterm_input_write(library_->vt, utf8.data() + from, i - from);
      vterm_input_write(library_->vt, &kCancel, 1);
      from = i;
      separators_ = 1;
    }
  }
  if (from < utf8.size()) vterm_input_write(library_->vt, utf8.data() + from, utf8.size() - from);
}

void AnsiScreen::FlushLibrary() {
  vterm_screen_flush_damage(library_->screen);
}

namespace {

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

void AnsiScreen::KeepCursorOnGrid() {
  VTermPos pos;
  vterm_state_get_cursorpos(library_->state, &pos);
  if (pos.row >= 0 && pos.row < rows_ && pos.col >= 0 && pos.col < columns_) return;
  WriteLibrary(CursorTo(std::clamp(pos.row, 0, rows_ - 1), std::clamp(pos.col, 0, columns_ - 1)));
}

void AnsiScreen::SetLineCharset(LineCharset charset) {
  if (charset == charset_) return;
  uint32_t cut = 0;
  if (decoder_.Finish(cut)) {
    std::string text;
    AppendUtf8(text, cut);
    WriteLibrary(text);
    FlushLibrary();
  }
  charset_ = charset;
}

void AnsiScreen::AppendText(uint8_t b, std::string& out) {
  if (charset_ == LineCharset::Oem) {
    if (b < kFirstOemGlyph) {
      out.push_back(static_cast<char>(b));
    } else {
      AppendOemGlyphUtf8(b, out);
    }
    return;
  }
  uint32_t characters[2];
  const int count = decoder_.Take(b, characters);
  for (int k = 0; k < count; ++k) AppendUtf8(out, characters[k]);
}

void AnsiScreen::Feed(std::string_view received) {
  std::string& out = utf8_;
  out.clear();
  for (char c : received) {
    const auto b = static_cast<uint8_t>(c);
    // A UTF-8 character cut short by a byte that cannot go on with it (a control, the start of
    // a sequence) shows as the replacement character before that byte acts.
    uint32_t cut = 0;
    if (decoder_.Pending() && (b < kFirstContinuation || b > kLastContinuation) &&
        decoder_.Finish(cut)) {
      AppendUtf8(out, cut);
    }
    const ByteRole role = splitter_.Take(b);
    const EmulationInput input = splitter_.ForEmulation();
    if (input != EmulationInput::Byte) {
      // The sequence is cut: what was held back of it never reaches the library, and the
      // library is told to leave any sequence it is in (an ESC passed on before the held
      // bytes may have begun one).
      if (held_ != 0 || input != EmulationInput::Nothing) out.push_back(kCancel);
      held_ = 0;
      if (input != EmulationInput::CancelThenByte) continue;
    }
    if (!LibraryTakesDcs(splitter_)) {
      // The string ends as cancelled instead, the held ESC of its terminator with it.
      held_ = 0;
      out.push_back(kCancel);
      continue;
    }
    if (held_ == 1) {
      if (c == kCsiOpener) {
        held_ = 2;
        continue;
      }
      out.push_back(kEscape);
      held_ = 0;
    } else if (held_ == 2) {
      held_ = 0;
      if (c == kSaveCursor || c == kRestoreCursor) {
        WriteLibrary(out);
        out.clear();
        if (c == kSaveCursor) {
          saved_row_ = CursorRow();
          saved_column_ = CursorColumn();
        } else {
          WriteLibrary(CursorTo(saved_row_, saved_column_));
        }
        continue;
      }
      out.push_back(kEscape);
      out.push_back(kCsiOpener);
      csi_parameter_ = 0;
      csi_first_parameter_ = true;
    }
    if (splitter_.InSequence() && csi_first_parameter_) {
      if (c >= '0' && c <= '9') {
        csi_parameter_ = std::min(csi_parameter_ * 10 + (c - '0'), kMaxRepeat);
      } else if (c == ';' || c == ':') {
        csi_first_parameter_ = false;
      }
    }
    if (c == kEscape) {
      held_ = 1;
      continue;
    }
    if (role == ByteRole::Text && b >= kFirstPrintable) printed_ = true;
    if (splitter_.PlainCsiFinal() == kRepeat && !printed_) {
      // Nothing to repeat yet (as terminals do, rather than the blank the library has).
      out.push_back(kCancel);
      continue;
    }
    if (splitter_.PlainCsiFinal() == kRepeat && last_shown_ >= kFirstMaybeWide) {
      // The library's REP puts a wide character past the end of the row at its last column: a
      // character that may be wide is repeated by sending it again, as the terminals do it.
      out.push_back(kCancel);
      const int count = std::min(std::max(csi_parameter_, 1), rows_ * columns_);
      for (int k = 0; k < count; ++k) AppendUtf8(out, last_shown_);
      csi_first_parameter_ = false;
      continue;
    }
    const size_t before = out.size();
    AppendText(b, out);
    if (role == ByteRole::Text && b >= kFirstPrintable && out.size() > before &&
        charset_ == LineCharset::Utf8) {
      // The character the UTF-8 just ended, for REP (a byte that ends none leaves it).
      size_t i = before;
      uint32_t shown = 0;
      while (i < out.size()) {
        if (const std::optional<uint32_t> cp = DecodeUtf8(out, i)) shown = *cp;
      }
      if (shown >= kFirstPrintable) last_shown_ = shown;
    } else if (role == ByteRole::Text && b >= kFirstPrintable) {
      last_shown_ = 0;  // a code page 437 glyph is never wide
    }
    if (splitter_.SequenceEnded()) {
      // A restored cursor may lie beyond a screen made smaller since it was saved.
      WriteLibrary(out);
      out.clear();
      KeepCursorOnGrid();
    }
  }
  WriteLibrary(out);
  out.clear();
  FlushLibrary();
}

void AnsiScreen::Resize(int rows, int columns) {
  rows = std::max(kMinRows, rows);
  columns = std::max(kMinColumns, columns);
  if (rows == rows_ && columns == columns_) return;
  if (splitter_.InSequence()) {
    // The rest of the sequence would act on margins and a cursor set afresh.
    splitter_.DropRest();
    WriteLibrary(std::string_view(&kCancel, 1));
    held_ = 0;
  }
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(library_->vt, rows_, columns_);
  // The library moves the cursor up by the lines it pushed into the scroll-back, above the top
  // when the cursor was higher than their count, and keeps the top of a scroll region that may
  // now lie below the bottom: the region becomes the whole screen, which also homes the cursor,
  // and the cursor goes back to its place, or the nearest cell of the grid.
  VTermPos pos;
  vterm_state_get_cursorpos(library_->state, &pos);
  WriteLibrary(kWholeScrollRegion);
  WriteLibrary(CursorTo(std::clamp(pos.row, 0, rows_ - 1), std::clamp(pos.col, 0, columns_ - 1)));
  FlushLibrary();
  // Every row changes, and none below the new bottom is left to paint.
  changed_first_ = 0;
  changed_last_ = rows_ - 1;
}

AnsiCell AnsiScreen::Cell(int row, int column) const {
  AnsiCell blank;
  blank.foreground = kAnsiPalette[kDefaultForeground];
  blank.background = kAnsiPalette[kDefaultBackground];
  if (column < 0) return blank;
  if (row < 0) {
    const int index = ScrollbackCount() + row;
    if (index < 0) return blank;
    const std::vector<AnsiCell>& line = scrollback_[static_cast<size_t>(index)];
    return column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : blank;
  }
  if (row >= rows_ || column >= columns_) return blank;
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(library_->screen, VTermPos{row, column}, &cell)) return blank;
  AnsiCell out = library_->Resolve(cell);
  if (out.width == 0) {
    // The right half of a wide character only while its left half is there (see
    // MendOrphanHalves).
    VTermScreenCell left;
    if (column == 0 || !vterm_screen_get_cell(library_->screen, VTermPos{row, column - 1}, &left) ||
        left.width != 2) {
      out.width = 1;
    }
  }
  return out;
}

int AnsiScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(library_->state, &pos);
  return pos.row;
}

int AnsiScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(library_->state, &pos);
  return pos.col;
}

std::string AnsiScreen::RowText(int row, int from, int to) const {
  std::u32string text;
  for (int c = std::max(0, from); c < to; ++c) {
    const AnsiCell cell = Cell(row, c);
    if (cell.width != 0) text.push_back(cell.glyph);
  }
  while (!text.empty() && text.back() == U' ') text.pop_back();
  std::string utf8;
  for (char32_t cp : text) AppendUtf8(utf8, static_cast<uint32_t>(cp));
  return utf8;
}

void AnsiScreen::SendKey(AnsiKey key, KeyModifiers modifiers) {
  int mod = VTERM_MOD_NONE;
  if (modifiers.shift) mod |= VTERM_MOD_SHIFT;
  if (modifiers.control) mod |= VTERM_MOD_CTRL;
  if (modifiers.alt) mod |= VTERM_MOD_ALT;
  VTermKey code = VTERM_KEY_NONE;
  switch (key) {
    case AnsiKey::Up:
      code = VTERM_KEY_UP;
      break;
    case AnsiKey::Down:
      code = VTERM_KEY_DOWN;
      break;
    case AnsiKey::Left:
      code = VTERM_KEY_LEFT;
      break;
    case AnsiKey::Right:
      code = VTERM_KEY_RIGHT;
      break;
    case AnsiKey::Home:
      code = VTERM_KEY_HOME;
      break;
    case AnsiKey::End:
      code = VTERM_KEY_END;
      break;
    case AnsiKey::Insert:
      code = VTERM_KEY_INS;
      break;
    case AnsiKey::Delete:
      code = VTERM_KEY_DEL;
      break;
    case AnsiKey::PageUp:
      code = VTERM_KEY_PAGEUP;
      break;
    case AnsiKey::PageDown:
      code = VTERM_KEY_PAGEDOWN;
      break;
    default: {
      const int number = static_cast<int>(key) - static_cast<int>(AnsiKey::F1) + 1;
      code = static_cast<VTermKey>(VTERM_KEY_FUNCTION(number));
      break;
    }
  }
  vterm_keyboard_key(library_->vt, code, static_cast<VTermModifier>(mod));
}

bool AnsiScreen::TakeChangedRows(int& first, int& last) {
  if (changed_first_ < 0) return false;
  first = changed_first_;
  last = changed_last_;
  changed_first_ = changed_last_ = -1;
  return true;
}

int AnsiScreen::TakeScrolledLines() {
  const int n = scrolled_;
  scrolled_ = 0;
  return n;
}

}  // namespace korvane
