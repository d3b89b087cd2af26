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
constexpr size_t kCsiListStart = 2;  // after ESC [
constexpr char kSaveCursor = 's';
constexpr char kRestoreCursor = 'u';
// The CSI finals done here, or followed.
constexpr char kRepeat = 'b';        // REP: the last character shown again
constexpr char kDeviceStatus = 'n';  // DSR; 6 asks for the cursor's place
constexpr int kCursorReport = 6;
constexpr char kRequestParameters = 'x';  // DECREQTPARM
constexpr char kSetScrollRegion = 'r';    // DECSTBM
constexpr char kSelectGraphics = 'm';     // SGR
constexpr char kSoftReset = 'p';          // DECSTR, with the intermediate '!'
constexpr char kSetMode = 'h';
constexpr char kResetMode = 'l';
constexpr char kDecPrivateMarker = '?';
constexpr int kColumnMode = 3;  // DECCOLM
constexpr int kOriginMode = 6;  // DECOM
constexpr int kWideColumns = 132;
constexpr int kNarrowColumns = 80;
constexpr int kSgrReset = 0;
constexpr int kSgrConceal = 8;
constexpr int kSgrReveal = 28;
constexpr int kSgrExtendedForeground = 38;
constexpr int kSgrExtendedBackground = 48;
constexpr int kSgrIndexedColour = 5;
constexpr int kSgrRgbColour = 2;
// A parameter's value is kept below this, whatever its digits.
constexpr int kLargestParameter = 1 << 20;
constexpr uint8_t kFirstPrivateMarker = 0x3C;
constexpr uint8_t kLastPrivateMarker = 0x3F;
constexpr uint8_t kFirstIntermediate = 0x20;
constexpr uint8_t kLastIntermediate = 0x2F;
// DECREQTPARM's answers: solicited, and as a report.
constexpr std::string_view kParametersAnswer = "\x1b[2;1;1;128;128;1;0x";
constexpr std::string_view kParametersReport = "\x1b[3;1;1;128;128;1;0x";
// The escape sequences followed: character sets designated, the cursor saved and restored with
// them, the full reset.
constexpr char kDesignateG0 = '(';
constexpr char kDesignateG1 = ')';
constexpr char kSaveCursorAndSets = '7';
constexpr char kRestoreCursorAndSets = '8';
constexpr char kFullReset = 'c';
constexpr char kShiftOut = 0x0E;  // G1 in use
constexpr char kShiftIn = 0x0F;   // G0 in use
constexpr char kDecGraphicsSet = '0';
constexpr uint8_t kDecGraphicsBlank = 0x5F;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDeleteByte = 0x7F;
constexpr uint8_t kFirstOemGlyph = 0x80;
// The continuation bytes of UTF-8.
constexpr uint8_t kFirstContinuation = 0x80;
constexpr uint8_t kLastContinuation = 0xBF;
// Below it every printable character takes one cell; from it on one may take two, or none
// (a combining mark).
constexpr uint32_t kFirstBeyondAscii = 0x80;
// Wider than any character, so that the widest leaves the cursor right after it.
constexpr int kMeasureColumns = 4;
// A blank at the home position, and the cursor back there.
constexpr std::string_view kFirstCharacter = " \r";
constexpr std::string_view kEndOriginMode = "\x1b[?6l";
constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";
// The only DCS strings the library acts on are status requests (DECRQSS: "$q" and a setting),
// and it answers them well only for the settings it reports; for any other it hands an integer
// to a format's text field. So a DCS reaches it only as such a request, byte for byte.
constexpr uint8_t kDcsOpener = 'P';
constexpr std::string_view kReportedStatusRequests[] = {"$qm", "$qr", "$qs", "$q q", "$q\"q"};
// Sets the scroll region to the whole screen.
constexpr std::string_view kWholeScrollRegion = "\x1b[r";
// What the library keeps in the cell after a double-width character.
constexpr uint32_t kWideContinuation = 0xFFFFFFFF;
constexpr int kPaletteSize = 16;
constexpr char32_t kSlantedLessEqual = U'\u2A7D';
constexpr char32_t kSlantedGreaterEqual = U'\u2A7E';

Rgb ToRgb(const VTermColor& c) {
  return (static_cast<Rgb>(c.rgb.red) << 16) | (static_cast<Rgb>(c.rgb.green) << 8) | c.rgb.blue;
}

// Whether an escape sequence's byte after the ESC opens a control string (DCS, SOS, OSC, PM,
// APC).
bool IsStringOpener(char c) {
  return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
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

  // A screen of its own on which the library shows one character to tell its width.
  VTerm* measure = nullptr;

  explicit Library(AnsiScreen& o) : owner(o) {}
  ~Library() {
    if (vt != nullptr) vterm_free(vt);
    if (measure != nullptr) vterm_free(measure);
  }

  // How many cells the library gives a character (0 for one that combines with the last).
  int Width(uint32_t character) {
    if (measure == nullptr) {
      measure = vterm_new(1, kMeasureColumns);
      vterm_set_utf8(measure, 1);
      vterm_obtain_screen(measure);
      vterm_screen_reset(vterm_obtain_screen(measure), 1);
    }
    std::string text = "\r";
    AppendUtf8(text, character);
    vterm_input_write(measure, text.data(), text.size());
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(measure), &pos);
    return std::clamp(pos.col, 0, 2);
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
    // The library's DEC graphics take the slanted forms of these two, which few fonts have.
    if (out.glyph == kSlantedLessEqual) out.glyph = U'≤';
    if (out.glyph == kSlantedGreaterEqual) out.glyph = U'≥';
    // The reverse screen swaps the default colours only (the library reverses every cell for
    // it, which is taken back here); bold and blink brighten any colour but the reverse
    // screen's default ones, which stay black on grey.
    const bool reverseScreen = owner.reverse_screen_;
    Rgb fgRgb = 0, bgRgb = 0;
    const bool fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
    const bool bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    int fg = ColourNumber(cell.fg, true, fgRgb);
    int bg = ColourNumber(cell.bg, false, bgRgb);
    if (fgDefault && reverseScreen) fg = kDefaultBackground;
    if (bgDefault && reverseScreen) bg = kDefaultForeground;
    if (cell.attrs.bold && fg >= 0 && fg < kBrightStep && !(fgDefault && reverseScreen))
      fg += kBrightStep;
    if (cell.attrs.blink && bg >= 0 && bg < kBrightStep && !(bgDefault && reverseScreen))
      bg += kBrightStep;
    out.foreground = fg >= 0 ? kAnsiPalette[fg] : fgRgb;
    out.background = bg >= 0 ? kAnsiPalette[bg] : bgRgb;
    if ((cell.attrs.reverse != 0) != reverseScreen) std::swap(out.foreground, out.background);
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
    } else if (prop == VTERM_PROP_REVERSE) {
      s.reverse_screen_ = val->boolean != 0;
      s.MarkRows(0, s.rows_ - 1);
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
  // Every REP is done here; should one reach the library, its REP must have a character to
  // repeat, or it never ends: a blank shown and taken back gives it one (resets keep it).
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

void AnsiScreen::ForgetHold() {
  hold_ = Hold::None;
  held_.clear();
  escape_.clear();
}

void AnsiScreen::ResetFollowed() {
  sets_ = CharacterSets{};
  saved_sets_ = CharacterSets{};
  origin_mode_ = false;
  region_top_ = 0;
  concealed_ = false;
}

int AnsiScreen::LineCharacters(uint8_t b, uint32_t (&characters)[2]) {
  if (charset_ == LineCharset::Oem) {
    characters[0] = b < kFirstOemGlyph ? b : static_cast<uint32_t>(OemGlyph(b));
    return 1;
  }
  return decoder_.Take(b, characters);
}

void AnsiScreen::AppendText(uint8_t b, std::string& out) {
  uint32_t characters[2];
  const int count = LineCharacters(b, characters);
  for (int k = 0; k < count; ++k) AppendShown(characters[k], out);
}

void AnsiScreen::AppendShown(uint32_t character, std::string& out) {
  const size_t from = out.size();
  // Concealed text is kept as blanks, as many cells as the character takes; so is 0x5F of DEC
  // graphics (the library's table of them begins after it).
  if (concealed_) {
    const int width = character < kFirstBeyondAscii ? 1 : library_->Width(character);
    out.append(static_cast<size_t>(width), ' ');
  } else if (character == kDecGraphicsBlank && sets_.designated[sets_.shifted] == kDecGraphicsSet) {
    out.push_back(' ');
  } else {
    AppendUtf8(out, character);
  }
  // What REP repeats: the character as the library took it.
  last_text_.assign(out, from, std::string::npos);
}

void AnsiScreen::AppendUnshown(uint8_t b, std::string& out) {
  uint32_t characters[2];
  const int count = LineCharacters(b, characters);
  for (int k = 0; k < count; ++k) AppendUtf8(out, characters[k]);
}

void AnsiScreen::EscapeEnded(char final, std::string& out) {
  last_text_.clear();
  if (escape_.size() == 1 && (escape_[0] == kDesignateG0 || escape_[0] == kDesignateG1)) {
    sets_.designated[escape_[0] == kDesignateG0 ? 0 : 1] = final;
  } else if (escape_.empty() && final == kSaveCursorAndSets) {
    saved_sets_ = sets_;
  } else if (escape_.empty() && final == kRestoreCursorAndSets) {
    // The library restores the cursor and the pen, not the character sets: they follow it.
    sets_ = saved_sets_;
    out.push_back(kEscape);
    out.push_back(kDesignateG0);
    out.push_back(sets_.designated[0]);
    out.push_back(kEscape);
    out.push_back(kDesignateG1);
    out.push_back(sets_.designated[1]);
    out.push_back(sets_.shifted == 0 ? kShiftIn : kShiftOut);
  } else if (escape_.empty() && final == kFullReset) {
    ResetFollowed();
  }
}

namespace {

// The numbers of a CSI's parameter list ("" is none, an empty parameter is 0); ':' parts count
// as separate parameters, which SGR does not mistake for its own (see ConcealedAfter). The
// splitter lets no more through than a VT keeps; any beyond are not looked at.
class ParameterList {
 public:
  explicit ParameterList(std::string_view list) {
    if (list.empty()) return;
    int value = 0;
    for (char c : list) {
      if (c >= '0' && c <= '9') {
        value = std::min(kLargestParameter, value * 10 + (c - '0'));
      } else {
        Add(value);
        value = 0;
      }
    }
    Add(value);
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  int operator[](size_t i) const { return numbers_[i]; }
  const int* begin() const { return numbers_; }
  const int* end() const { return numbers_ + count_; }

 private:
  void Add(int value) {
    if (count_ < std::size(numbers_)) numbers_[count_++] = value;
  }
  int numbers_[EscapeSequenceSplitter::kMaxParameters] = {};
  size_t count_ = 0;
};

// Whether text is concealed after an SGR with `list`, concealed before.
bool ConcealedAfter(std::string_view list, bool concealed) {
  if (list.find(':') != std::string_view::npos) return concealed;
  const ParameterList numbers(list);
  if (numbers.empty()) return false;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == kSgrReset || n == kSgrReveal) concealed = false;
    if (n == kSgrConceal) concealed = true;
    if (n == kSgrExtendedForeground || n == kSgrExtendedBackground) {
      // 38;5;n and 48;5;n, 38;2;r;g;b and 48;2;r;g;b: the colour's numbers are no SGRs.
      if (i + 1 < numbers.size() && numbers[i + 1] == kSgrIndexedColour)
        i += 2;
      else if (i + 1 < numbers.size() && numbers[i + 1] == kSgrRgbColour)
        i += 4;
    }
  }
  return concealed;
}

}  // namespace

void AnsiScreen::SwitchColumns(int columns, std::string& out) {
  WriteLibrary(out);
  out.clear();
  column_mode_ = columns;
  Resize(rows_, columns);
  // As a VT does: the screen is cleared, the scroll region is the whole screen (Resize made it
  // so), the cursor goes home.
  WriteLibrary(kClearAndHome);
  region_top_ = 0;
}

bool AnsiScreen::PlainCsiEnded(char final, std::string_view list, std::string& out) {
  // The numbers are read only for the sequences that use them: a cursor move, the commonest,
  // goes on as it came.
  switch (final) {
    case kSaveCursor:
    case kRestoreCursor:
      if (!list.empty()) break;
      WriteLibrary(out);
      out.clear();
      if (final == kSaveCursor) {
        saved_row_ = CursorRow();
        saved_column_ = CursorColumn();
      } else {
        WriteLibrary(CursorTo(saved_row_, saved_column_));
      }
      return false;
    case kDeviceStatus: {
      const ParameterList numbers(list);
      if (numbers.size() != 1 || numbers[0] != kCursorReport) break;
      // In origin mode the rows count from the scroll region's top.
      WriteLibrary(out);
      out.clear();
      if (answer_) {
        // (A cell of the grid whatever the library made of the region.)
        const int row = std::max(0, CursorRow() - (origin_mode_ ? region_top_ : 0));
        answer_("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(CursorColumn() + 1) + "R");
      }
      return false;
    }
    case kRequestParameters: {
      const ParameterList numbers(list);
      // DECREQTPARM: no parity, eight bits, 38400 baud both ways, the clock multiplier 1 and
      // no flags; solicited (0) or, once asked with 1, as a report (3).
      if (numbers.size() > 1 || (!numbers.empty() && numbers[0] > 1)) return false;
      WriteLibrary(out);
      out.clear();
      if (answer_) {
        answer_(!numbers.empty() && numbers[0] == 1 ? kParametersReport : kParametersAnswer);
      }
      return false;
    }
    case kRepeat: {
      const ParameterList numbers(list);
      // The character shown just before, as often as asked (at least once), no more than fills
      // the screen; only right after the character (the repeat itself is none).
      if (last_text_.empty()) return false;
      const int count = std::min(std::max(1, numbers.empty() ? 1 : numbers[0]), rows_ * columns_);
      for (int i = 0; i < count; ++i) out.append(last_text_);
      last_text_.clear();
      return false;
    }
    case kSetScrollRegion: {
      const ParameterList numbers(list);
      // As the library takes it: an invalid region is the whole screen.
      const int top =
          std::clamp((numbers.empty() || numbers[0] == 0 ? 1 : numbers[0]) - 1, 0, rows_);
      const int bottom =
          std::min(numbers.size() < 2 || numbers[1] == 0 ? rows_ : numbers[1], rows_);
      region_top_ = bottom <= top ? 0 : top;
      break;
    }
    case kSelectGraphics:
      concealed_ = ConcealedAfter(list, concealed_);
      break;
    default:
      break;
  }
  return true;
}

void AnsiScreen::CsiEnded(char final, std::string& out) {
  // What REP repeats is the character just before it; any other sequence ends that.
  if (final != kRepeat) last_text_.clear();
  const std::string_view held(held_);
  const bool marked =
      !held.empty() && held.front() >= kFirstPrivateMarker && held.front() <= kLastPrivateMarker;
  size_t listEnd = held.size();
  while (listEnd > 0 && static_cast<uint8_t>(held[listEnd - 1]) >= kFirstIntermediate &&
         static_cast<uint8_t>(held[listEnd - 1]) <= kLastIntermediate)
    --listEnd;
  const std::string_view intermediates = held.substr(listEnd);
  const std::string_view list = held.substr(marked ? 1 : 0, listEnd - (marked ? 1 : 0));
  const auto passOn = [&] {
    out.push_back(kEscape);
    out.push_back(kCsiOpener);
    out.append(held);
    out.push_back(final);
  };
  // Only a list of numbers and ';' is taken as such here; anything else (sub-parameters, an
  // intermediate amid the numbers) goes to the library as it is, which decides what it means.
  const bool plainList = std::all_of(list.begin(), list.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
  if (!marked && intermediates.empty() && !plainList) {
    // Never the library's REP, which repeats where a VT would not.
    if (final != kRepeat) passOn();
    return;
  }
  if (!marked && intermediates.empty()) {
    if (PlainCsiEnded(final, list, out)) passOn();
    return;
  }
  if (intermediates == "!" && final == kSoftReset && !marked) {
    // The library's soft reset keeps origin mode and the scroll region, which a VT resets; the
    // cursor stays where it is.
    ResetFollowed();
    passOn();
    WriteLibrary(out);
    out.clear();
    const int row = CursorRow();
    const int column = CursorColumn();
    WriteLibrary(kEndOriginMode);
    WriteLibrary(kWholeScrollRegion);
    WriteLibrary(CursorTo(row, column));
    return;
  }
  passOn();
  if (held.empty() || held.front() != kDecPrivateMarker || !intermediates.empty() || !plainList ||
      (final != kSetMode && final != kResetMode))
    return;
  int switchTo = 0;
  for (int mode : ParameterList(list)) {
    if (mode == kOriginMode) origin_mode_ = final == kSetMode;
    if (mode == kColumnMode) switchTo = final == kSetMode ? kWideColumns : kNarrowColumns;
  }
  if (switchTo != 0) SwitchColumns(switchTo, out);
}

void AnsiScreen::SetLineCharset(LineCharset charset) {
  if (charset == charset_) return;
  uint32_t cut = 0;
  if (decoder_.Finish(cut)) {
    std::string text;
    if (splitter_.InSequence()) {
      AppendUtf8(text, cut);  // a control string's
    } else {
      AppendShown(cut, text);
    }
    WriteLibrary(text);
    FlushLibrary();
  }
  charset_ = charset;
}

size_t AnsiScreen::PlainTextRun(std::string_view received) const {
  // Only between sequences, with no character under way, and where every character shows as
  // itself (neither concealed nor DEC graphics, whose 0x5F is a blank).
  if (hold_ != Hold::None || splitter_.InSequence() || decoder_.Pending() || concealed_ ||
      sets_.designated[sets_.shifted] == kDecGraphicsSet)
    return 0;
  // Printable ASCII, and on a code page 437 line the glyphs from 0x80 on; DEL shows nothing.
  const bool oem = charset_ == LineCharset::Oem;
  size_t n = 0;
  while (n < received.size()) {
    const auto b = static_cast<uint8_t>(received[n]);
    if (b < kFirstPrintable || b == kDeleteByte || (b >= kFirstOemGlyph && !oem)) break;
    ++n;
  }
  return n;
}

size_t AnsiScreen::PlainCsi(std::string_view received) {
  if (hold_ != Hold::None || decoder_.Pending()) return 0;
  return splitter_.TakePlainCsi(received);
}

void AnsiScreen::AppendPlainText(std::string_view run, std::string& out) {
  size_t last = out.size();
  for (char c : run) {
    const auto b = static_cast<uint8_t>(c);
    last = out.size();
    if (b < kFirstOemGlyph) {
      out.push_back(c);
    } else {
      AppendOemGlyphUtf8(b, out);
    }
  }
  // What REP repeats: the last of them.
  last_text_.assign(out, last, std::string::npos);
}

void AnsiScreen::Feed(std::string_view received) {
  std::string& out = utf8_;
  out.clear();
  for (size_t i = 0; i < received.size(); ++i) {
    // Most of a screen's text comes in runs of plain characters between its sequences: such a
    // run is taken whole, as each of its bytes would be below.
    const size_t run = PlainTextRun(received.substr(i));
    if (run > 0) {
      splitter_.TakeTextRun(received.substr(i, run));
      in_string_ = false;
      AppendPlainText(received.substr(i, run), out);
      i += run - 1;
      continue;
    }
    // So is a plain CSI sequence (the colours and the cursor moves).
    const size_t sequence = PlainCsi(received.substr(i));
    if (sequence > 0) {
      in_string_ = false;
      const std::string_view whole = received.substr(i, sequence);
      const char final = whole.back();
      if (final != kRepeat) last_text_.clear();  // as CsiEnded does
      if (PlainCsiEnded(final, whole.substr(kCsiListStart, sequence - kCsiListStart - 1), out)) {
        out.append(whole);
      }
      WriteLibrary(out);
      out.clear();
      KeepCursorOnGrid();
      i += sequence - 1;
      continue;
    }
    const char c = received[i];
    const auto b = static_cast<uint8_t>(c);
    // A UTF-8 character cut short by a byte that cannot go on with it (a control, the start of
    // a sequence) shows as the replacement character before that byte acts.
    // (Text shown as any other; inside a control string, part of it.)
    uint32_t cut = 0;
    if (decoder_.Pending() && (b < kFirstContinuation || b > kLastContinuation) &&
        decoder_.Finish(cut)) {
      if (splitter_.InSequence()) {
        AppendUtf8(out, cut);
      } else {
        AppendShown(cut, out);
      }
    }
    const ByteRole role = splitter_.Take(b);
    const EmulationInput input = splitter_.ForEmulation();
    if (!splitter_.InSequence()) in_string_ = false;
    if (input != EmulationInput::Byte) {
      // The sequence is cut: what was held back of it never reaches the library, and the
      // library is told to leave any sequence it is in (an ESC passed on before the held
      // bytes may have begun one).
      if (hold_ != Hold::None || input != EmulationInput::Nothing) out.push_back(kCancel);
      ForgetHold();
      if (input != EmulationInput::CancelThenByte) continue;
    }
    if (!LibraryTakesDcs(splitter_)) {
      // The string ends as cancelled instead, the held ESC of its terminator with it.
      ForgetHold();
      out.push_back(kCancel);
      continue;
    }
    if (b == kDeleteByte) continue;  // a VT ignores it, in sequences as well
    if (c == kEscape) {
      // A new sequence; what was held of an unfinished CSI is dropped with it. A held ESC goes
      // on, as the splitter takes it: it ended a control string, or began a sequence the new
      // ESC ends, and the library is to follow the stream as the splitter does.
      if (hold_ == Hold::Escape) {
        out.push_back(kEscape);
        in_string_ = false;
      }
      ForgetHold();
      hold_ = Hold::Escape;
      continue;
    }
    if (hold_ == Hold::Escape) {
      if (c == kCsiOpener && splitter_.InSequence()) {
        hold_ = Hold::Csi;
        continue;
      }
      if (b < kFirstPrintable && splitter_.InSequence() && !in_string_) {
        // A control acts inside the sequence, which may still turn out to be a CSI.
        if (b == kShiftIn || b == kShiftOut) sets_.shifted = b == kShiftIn ? 0 : 1;
        out.push_back(c);
        continue;
      }
      out.push_back(kEscape);
      hold_ = Hold::EscapeSequence;
    }
    if (hold_ == Hold::Csi) {
      if (splitter_.SequenceEnded()) {
        CsiEnded(c, out);
        ForgetHold();
      } else if (!splitter_.InSequence()) {
        ForgetHold();  // cancelled: the library never saw it
        out.push_back(c);
      } else if (b < kFirstPrintable) {
        out.push_back(c);  // a control acts inside a sequence
      } else {
        held_.push_back(c);
        continue;
      }
    } else if (hold_ == Hold::EscapeSequence) {
      out.push_back(c);
      if (splitter_.SequenceEnded()) {
        EscapeEnded(c, out);
        ForgetHold();
      } else if (!splitter_.InSequence() || (escape_.empty() && IsStringOpener(c))) {
        ForgetHold();  // a control string's bytes go on as they come
        in_string_ = splitter_.InSequence();
      } else if (b >= kFirstPrintable) {
        escape_.push_back(c);
      }
    } else if (role == ByteRole::Text && b >= kFirstPrintable && !splitter_.InSequence()) {
      AppendText(b, out);
    } else {
      if (b == kShiftIn || b == kShiftOut) sets_.shifted = b == kShiftIn ? 0 : 1;
      if (!splitter_.InSequence() && b < kFirstPrintable) last_text_.clear();
      AppendUnshown(b, out);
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
    ForgetHold();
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
  region_top_ = 0;
  WriteLibrary(CursorTo(std::clamp(pos.row, 0, rows_ - 1), std::clamp(pos.col, 0, columns_ - 1)));
  FlushLibrary();
  // Every row changes, and none below the new bottom is left to paint.
  changed_first_ = 0;
  changed_last_ = rows_ - 1;
}

LineSize AnsiScreen::RowSize(int row) const {
  if (row < 0 || row >= rows_) return LineSize::Single;
  const VTermLineInfo* info = vterm_state_get_lineinfo(library_->state, row);
  if (info == nullptr) return LineSize::Single;
  if (info->doubleheight == 1) return LineSize::DoubleTop;
  if (info->doubleheight == 2) return LineSize::DoubleBottom;
  return info->doublewidth != 0 ? LineSize::DoubleWidth : LineSize::Single;
}

AnsiCell AnsiScreen::Cell(int row, int column) const {
  AnsiCell blank;
  blank.foreground = kAnsiPalette[reverse_screen_ ? kDefaultBackground : kDefaultForeground];
  blank.background = kAnsiPalette[reverse_screen_ ? kDefaultForeground : kDefaultBackground];
  if (column < 0) return blank;
  if (row < 0) {
    const int index = ScrollbackCount() + row;
    if (index < 0) return blank;
    const std::vector<AnsiCell>& line = scrollback_[static_cast<size_t>(index)];
    return column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : blank;
  }
  if (row >= rows_ || column >= columns_) return blank;
  // A line of double width has half the cells; what its other half held is gone.
  if (column >= columns_ / 2 && RowSize(row) != LineSize::Single) return blank;
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(library_->screen, VTermPos{row, column}, &cell)) return blank;
  AnsiCell out = library_->Resolve(cell);
  // A wide character at the last cell of a double-width line's half has no room for its right
  // half, which is gone with the rest: it shows in its one cell.
  if (out.width == 2 && column + 1 >= columns_ / 2 && RowSize(row) != LineSize::Single)
    out.width = 1;
  if (out.width == 0) {
    // The right half of a wide character only while its left half is there (see
    // MendOrphanHalves); the library also says two cells wide of a right half that another
    // stray right half follows.
    VTermScreenCell left;
    if (column == 0 || !vterm_screen_get_cell(library_->screen, VTermPos{row, column - 1}, &left) ||
        left.width != 2 || left.chars[0] == kWideContinuation) {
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
