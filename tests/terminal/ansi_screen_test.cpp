#include "terminal/ansi_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korvane {
namespace {

constexpr Rgb kBlack = kAnsiPalette[0];
constexpr Rgb kRed = kAnsiPalette[1];
constexpr Rgb kBlue = kAnsiPalette[4];
constexpr Rgb kGrey = kAnsiPalette[7];
constexpr Rgb kBrightBlue = kAnsiPalette[12];
constexpr Rgb kYellow = kAnsiPalette[11];
constexpr Rgb kWhite = kAnsiPalette[15];
constexpr Rgb kBrightRed = kAnsiPalette[9];

struct ScreenTest : ::testing::Test {
  ScreenTest() {
    screen.SetAnswerSink([this](std::string_view bytes) { answers.append(bytes); });
  }
  std::string Row(int row) const { return screen.RowText(row, 0, screen.Columns()); }

  AnsiScreen screen;
  std::string answers;
};

TEST_F(ScreenTest, ABulletinBoardMenuLandsOnTheGridInItsColours) {
  // Clear, a double-lined box in bright white on blue, a red title inside it written after a
  // cursor move, a save (both forms), a move away and a restore.
  screen.Feed("garbage\x1b[2J\x1b[H");
  screen.Feed("\x1b[1;37;44m\xC9\xCD\xCD\xCD\xBB\r\n\xBA   \xBA\r\n\xC8\xCD\xCD\xCD\xBC");
  screen.Feed(
      "\x1b[2;2H\x1b[0;31mA\x1b[s\x1b[20;70HX\x1b[uB\x1b"
      "7\x1b[25;1H\x1b"
      "8C");
  screen.Feed("\x1b[10;5H\xDB\xDB\xB0\xB1\xB2");

  EXPECT_EQ(Row(0), "╔═══╗");
  EXPECT_EQ(Row(1), "║ABC║");
  EXPECT_EQ(Row(2), "╚═══╝");
  EXPECT_EQ(Row(9), "    ██░▒▓");
  EXPECT_EQ(Row(19).substr(69), "X");
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorColumn(), 9);

  const struct {
    int row, column;
    char32_t glyph;
    Rgb fg, bg;
  } cells[] = {
      {0, 0, U'╔', kWhite, kBlue}, {0, 4, U'╗', kWhite, kBlue}, {1, 1, U'A', kRed, kBlack},
      {1, 3, U'C', kRed, kBlack},  {1, 4, U'║', kWhite, kBlue}, {2, 2, U'═', kWhite, kBlue},
      {0, 5, U' ', kGrey, kBlack}, {9, 4, U'█', kRed, kBlack},
  };
  for (const auto& c : cells) {
    const AnsiCell cell = screen.Cell(c.row, c.column);
    EXPECT_EQ(cell.glyph, c.glyph) << c.row << "," << c.column;
    EXPECT_EQ(cell.foreground, c.fg) << c.row << "," << c.column;
    EXPECT_EQ(cell.background, c.bg) << c.row << "," << c.column;
  }
}

TEST_F(ScreenTest, BoldBrightensTheForegroundBlinkTheBackgroundReverseSwapsThem) {
  const struct {
    const char* sgr;
    Rgb fg, bg;
  } cases[] = {
      {"0", kGrey, kBlack},         {"1", kWhite, kBlack},
      {"31", kRed, kBlack},         {"1;31", kBrightRed, kBlack},
      {"5;44", kGrey, kBrightBlue}, {"1;5;33;44", kYellow, kBrightBlue},
      {"7;31;44", kBlue, kRed},     {"94", kBrightBlue, kBlack},
      {"31;1;22", kRed, kBlack},    {"1;31;39", kWhite, kBlack},
  };
  for (const auto& c : cases) {
    screen.Feed(std::string("\x1b[0m\x1b[H\x1b[") + c.sgr + "mQ");
    const AnsiCell cell = screen.Cell(0, 0);
    EXPECT_EQ(cell.foreground, c.fg) << c.sgr;
    EXPECT_EQ(cell.background, c.bg) << c.sgr;
  }
}

// The reverse screen (DECSCNM) shows the default colours swapped, black on grey; colours set
// by SGR stay as they are, bold does not turn the default black into a grey box, and a
// reversed cell is reversed again.
TEST_F(ScreenTest, TheReverseScreenSwapsOnlyTheDefaultColours) {
  const struct {
    const char* sgr;
    Rgb fg, bg;
  } cases[] = {
      {"0", kBlack, kGrey},        {"1", kBlack, kGrey},   {"31", kRed, kGrey},
      {"1;31", kBrightRed, kGrey}, {"31;44", kRed, kBlue}, {"7", kGrey, kBlack},
      {"7;31", kGrey, kRed},
  };
  screen.Feed("\x1b[?5h");
  for (const auto& c : cases) {
    screen.Feed(std::string("\x1b[0m\x1b[H\x1b[") + c.sgr + "mQ");
    const AnsiCell cell = screen.Cell(0, 0);
    EXPECT_EQ(cell.foreground, c.fg) << c.sgr;
    EXPECT_EQ(cell.background, c.bg) << c.sgr;
  }
  EXPECT_EQ(screen.Cell(5, 5).background, kGrey) << "the blank cells as well";
  screen.Feed("\x1b[?5l");
  EXPECT_EQ(screen.Cell(0, 0).foreground, kBlack);
  EXPECT_EQ(screen.Cell(0, 0).background, kRed) << "the cell reversed by SGR 7, screen normal";
  EXPECT_EQ(screen.Cell(5, 5).background, kBlack);
}

TEST_F(ScreenTest, ScrollRegionsInsertedAndDeletedLinesAndEraseStayInTheirRows) {
  for (int r = 1; r <= 6; ++r)
    screen.Feed("\x1b[" + std::to_string(r) + ";1HLine" + std::to_string(r));
  screen.Feed("\x1b[2;4r\x1b[4;1H\n");  // scrolls rows 2 to 4 only
  EXPECT_EQ(Row(0), "Line1");
  EXPECT_EQ(Row(1), "Line3");
  EXPECT_EQ(Row(2), "Line4");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "Line5");
  EXPECT_EQ(screen.ScrollbackCount(), 0) << "a scroll inside a region keeps nothing";
  screen.Feed("\x1b[r\x1b[2;1H\x1b[L");  // inserts a line at row 2
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "Line3");
  screen.Feed("\x1b[1;1H\x1b[2M");  // deletes rows 1 and 2
  EXPECT_EQ(Row(0), "Line3");
  screen.Feed("\x1b[1;3H\x1b[K");
  EXPECT_EQ(Row(0), "Li");
}

TEST_F(ScreenTest, TextWrapsAtTheLastColumnOnlyWhenMoreFollows) {
  screen.Feed("\x1b[2J\x1b[H" + std::string(80, '=') + "\r\nnext");
  EXPECT_EQ(Row(0), std::string(80, '='));
  EXPECT_EQ(Row(1), "next") << "a full line and its line end make one row";
  screen.Feed("\x1b[5;1H" + std::string(80, '-') + "wrapped");
  EXPECT_EQ(Row(5), "wrapped");
}

TEST_F(ScreenTest, TheNewest1000LinesThatScrollOffTheTopAreKept) {
  for (int i = 0; i < 1030; ++i) screen.Feed("Zeile " + std::to_string(i) + "\r\n");
  EXPECT_EQ(screen.ScrollbackCount(), AnsiScreen::kScrollbackLines);
  // 1030 lines and the empty one the cursor is on: 1031 - 25 went up.
  EXPECT_EQ(screen.RowText(-1, 0, 80), "Zeile 1005");
  EXPECT_EQ(screen.RowText(-1000, 0, 80), "Zeile 6");
  EXPECT_EQ(Row(0), "Zeile 1006");
  EXPECT_EQ(screen.TakeScrolledLines(), 1006);
  EXPECT_EQ(screen.TakeScrolledLines(), 0);
}

// A text row names the same text wherever lines have taken it (a selection holds on to it),
// until it leaves the scroll-back.
TEST_F(ScreenTest, TextRowsStayWithTheirTextUntilItLeavesTheScrollback) {
  for (int i = 0; i < 30; ++i) screen.Feed("Zeile " + std::to_string(i) + "\r\n");
  const int64_t row = screen.TextRowOf(0);
  ASSERT_EQ(Row(0), "Zeile 6");
  EXPECT_EQ(screen.RowText(static_cast<int>(screen.RowOfText(screen.OldestTextRow())), 0, 80),
            "Zeile 0");
  for (int i = 30; i < 40; ++i) screen.Feed("Zeile " + std::to_string(i) + "\r\n");
  EXPECT_EQ(screen.RowOfText(row), -10);
  EXPECT_EQ(screen.RowText(static_cast<int>(screen.RowOfText(row)), 0, 80), "Zeile 6");
  for (int i = 40; i < 1030; ++i) screen.Feed("Zeile " + std::to_string(i) + "\r\n");
  EXPECT_EQ(screen.OldestTextRow(), row) << "its text is now the oldest line kept";
  screen.Feed("mehr\r\n");
  EXPECT_GT(screen.OldestTextRow(), row);
}

TEST_F(ScreenTest, TheCursorPositionReportAnswersWithRowAndColumn) {
  screen.Feed("\x1b[12;40H\x1b[6n");
  EXPECT_EQ(answers, "\x1b[12;40R");
  answers.clear();
  screen.Feed("\x1b[2J\x1b[H\x1b[6");  // cut in the middle
  EXPECT_EQ(answers, "");
  screen.Feed("n");
  EXPECT_EQ(answers, "\x1b[1;1R");
}

TEST_F(ScreenTest, KeysSendTheSequencesOfTheTerminalType) {
  const struct {
    AnsiKey key;
    const char* sent;
  } cases[] = {
      {AnsiKey::Up, "\x1b[A"},        {AnsiKey::Down, "\x1b[B"},    {AnsiKey::Right, "\x1b[C"},
      {AnsiKey::Left, "\x1b[D"},      {AnsiKey::Home, "\x1b[H"},    {AnsiKey::End, "\x1b[F"},
      {AnsiKey::Insert, "\x1b[2~"},   {AnsiKey::Delete, "\x1b[3~"}, {AnsiKey::PageUp, "\x1b[5~"},
      {AnsiKey::PageDown, "\x1b[6~"}, {AnsiKey::F1, "\x1bOP"},      {AnsiKey::F4, "\x1bOS"},
      {AnsiKey::F5, "\x1b[15~"},      {AnsiKey::F12, "\x1b[24~"},
  };
  for (const auto& c : cases) {
    answers.clear();
    screen.SendKey(c.key, {});
    EXPECT_EQ(answers, c.sent) << c.sent + 1;
  }
  answers.clear();
  screen.SendKey(AnsiKey::Up, {.control = true});
  EXPECT_EQ(answers, "\x1b[1;5A");
}

TEST_F(ScreenTest, ChangedRowsAreCollectedUntilThePainterAsks) {
  int first = -1, last = -1;
  screen.Feed("\x1b[3;1H");
  screen.TakeChangedRows(first, last);
  EXPECT_FALSE(screen.TakeChangedRows(first, last));
  screen.Feed("a\x1b[7;1Hb");
  ASSERT_TRUE(screen.TakeChangedRows(first, last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
  EXPECT_FALSE(screen.TakeChangedRows(first, last));
}

TEST_F(ScreenTest, ResizingKeepsTheTextAndTheCursorOnTheGrid) {
  screen.Feed("\x1b[2J\x1b[HOben\x1b[25;1HUnten");
  screen.Resize(10, 40);
  EXPECT_EQ(screen.Rows(), 10);
  EXPECT_EQ(screen.Columns(), 40);
  EXPECT_EQ(Row(9), "Unten");
  EXPECT_LT(screen.CursorRow(), 10);
  int first = -1, last = -1;
  ASSERT_TRUE(screen.TakeChangedRows(first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9) << "no changed row lies below the new bottom";
  screen.Resize(0, 0);
  EXPECT_EQ(screen.Rows(), AnsiScreen::kMinRows);
  EXPECT_EQ(screen.Columns(), AnsiScreen::kMinColumns);
  EXPECT_EQ(screen.Cell(5, 5).glyph, U' ') << "a place off the grid is a blank";
}

// Received sequences the emulation library cannot take as they are (it crashed, hung or wrote
// out of bounds on them), and their neighbours that it takes: the screen stays usable and
// shows what follows.
TEST_F(ScreenTest, SequencesBeyondTheBoundsAreDroppedAndTheScreenGoesOn) {
  const std::string seps15(15, ';'), seps16(16, ';');
  const struct {
    const char* name;
    std::string input;
    std::string row;  // row 0 afterwards
    Rgb fg;           // of the X that follows
  } cases[] = {
      {"16 parameters are taken", "\x1b[" + seps15 + "1mX", "X", kWhite},
      {"17 parameters are dropped", "\x1b[" + seps16 + "1mX", "X", kGrey},
      {"sub-parameters count alike", "\x1b[" + std::string(48, ':') + "1mX", "X", kGrey},
      {"a five-digit parameter is taken", "\x1b[10001;1mX", "X", kWhite},
      {"a six-digit parameter is dropped", "\x1b[100001;1mX", "X", kGrey},
      {"leading zeros do not count", "\x1b[000000000001mX", "X", kWhite},
      {"too many intermediates", "\x1b[1;      mX", "X", kGrey},
      {"too many private markers", "\x1b[?????1mX", "X", kGrey},
      {"an escape sequence with too many intermediates", "\x1b(((((BX", "X", kGrey},
      {"a long title", "\x1b]0;" + std::string(5000, 't') + "\aX", "X", kGrey},
      {"an APC string is not shown", "\x1b_hidden\x1b\\X", "X", kGrey},
      {"a repeat before any character", "\x1b[b\x1b[5bX", "X", kGrey},
      {"an escape sequence ending in a CSI opener", "\x1b/[5bX", "5bX", kGrey},
      {"a cut sequence after a lone ESC", "\x1b\x1b[\xA9\x1b[bX", "⌐⌐X", kGrey},
      {"an APC string after a lone ESC", "\x1b\x1b_a\x1b\\[5bX", "[5bX", kGrey},
      {"a PM string after a control", "\x1b\x06^6\x1a[5bX", "[5bX", kGrey},
      {"separators as text stay text", std::string(40, ';') + "X", std::string(40, ';') + "X",
       kGrey},
      {"a sequence ended by a high byte", "\x1b\xB0[" + seps16 + "1mX", "░[" + seps16 + "1mX",
       kGrey},
      {"controls inside a dropped sequence act", "ab\x1b[" + seps16 + "\r1mX", "Xb", kGrey},
  };
  for (const auto& c : cases) {
    AnsiScreen fresh;
    std::string answer;
    fresh.SetAnswerSink([&answer](std::string_view bytes) { answer.append(bytes); });
    fresh.Feed(c.input);
    EXPECT_EQ(fresh.RowText(0, 0, fresh.Columns()), c.row) << c.name;
    const int x = static_cast<int>(c.row.find('X'));
    EXPECT_EQ(fresh.Cell(0, x == 0 ? 0 : fresh.CursorColumn() - 1).foreground, c.fg) << c.name;
    fresh.Feed("\x1b[6n");
    EXPECT_EQ(answer.substr(0, 2), "\x1b[") << c.name << ": the screen still answers";
  }
}

TEST_F(ScreenTest, StatusRequestsAreAnsweredForTheSettingsTheScreenReports) {
  screen.Feed("\x1bP$qr\x1b\\");
  EXPECT_EQ(answers, "\x1bP1$r1;25r\x1b\\");
  answers.clear();
  screen.Feed("\x1bP$qa\x07\x1bP$qmore\x1b\\\x1bP$q\x1b\x1d\\\x1bP$q\x1b\x7f\\");
  screen.Feed(std::string("\x1bP\0$q\x1b\x1d\\\x1bP$qm\x1b\x1d\\X", 17));
  EXPECT_EQ(answers, "") << "a setting the screen does not report gets no answer";
  EXPECT_EQ(Row(0), "X");
}

// What a VT100 (and xterm) does where the library does otherwise or nothing: the text of the
// first row, and the answers, after each stream on a fresh screen.
TEST_F(ScreenTest, TheScreenDoesWhatAVtDoesWhereTheLibraryDoesNot) {
  const struct {
    const char* name;
    std::string stream;
    std::string row;
    std::string answer;
  } cases[] = {
      {"DEL is ignored",
       "ab\x7f"
       "c\x1b[1\x7f;2Hx",
       "axc", ""},
      {"REP repeats the last character", "a\x1b[3b", "aaaa", ""},
      {"REP without a count, or 0, repeats once", "a\x1b[bb\x1b[0b", "aabb", ""},
      {"REP before any character does nothing", "\x1b[3bx", "x", ""},
      {"REP right after REP does nothing", "a\x1b[0b\x1b[10b", "aa", ""},
      {"REP with controls after its ESC, nothing shown before", "\x1b[b\x1b\x10\x10[bx", "x", ""},
      {"REP after a control or a sequence does nothing", "a\r\x1b[b\x1b[1;2Hb\x1b[m\x1b[b", "ab",
       ""},
      {"REP of a DEC graphics character", "\x1b(0q\x1b[2b", "───", ""},
      {"concealed text is blank", "a\x1b[8mbc\x1b[28md\x1b[8me\x1b[0mf", "a  d f", ""},
      {"a colour number 8 conceals nothing", "\x1b[38;5;8ma\x1b[48;2;8;8;8mb", "ab", ""},
      {"DECRC restores DEC graphics in G0",
       "\x1b(0\x1b"
       "7\x1b(Bq\x1b"
       "8q",
       "─", ""},
      {"DECRC restores G1 shifted in",
       "\x1b)0\x0e\x1b"
       "7\x0fq\x1b"
       "8q",
       "─", ""},
      {"DECRC without DECSC: the sets as at the start",
       "\x1b(0\x1b"
       "8q",
       "q", ""},
      {"DEC graphics: 0x5F is a blank", "\x1b(0a_a\x1b(B_", "▒ ▒_", ""},
      {"DEC graphics: less and greater or equal", "\x1b(0yz", "≤≥", ""},
      {"DEC graphics: the control pictures", "\x1b(0bcdehi", "\u2409\u240C\u240D\u240A\u2424\u240B",
       ""},
      {"the cursor report counts from the region's top in origin mode",
       "\x1b[5;10r\x1b[?6h\x1b[4;3H\x1b[6n", "", "\x1b[4;3R"},
      {"the cursor report without origin mode", "\x1b[5;10r\x1b[8;3H\x1b[6n", "", "\x1b[8;3R"},
      {"origin mode off again", "\x1b[5;10r\x1b[?6h\x1b[?6l\x1b[8;3H\x1b[6n", "", "\x1b[8;3R"},
      {"an invalid region is the whole screen", "\x1b[9;5r\x1b[?6h\x1b[8;3H\x1b[6n", "",
       "\x1b[8;3R"},
      {"a soft reset ends origin mode", "\x1b[5;10r\x1b[?6h\x1b[!p\x1b[8;3H\x1b[6n", "",
       "\x1b[8;3R"},
      {"DECREQTPARM", "\x1b[x\x1b[0x", "", "\x1b[2;1;1;128;128;1;0x\x1b[2;1;1;128;128;1;0x"},
      {"DECREQTPARM asked for reports", "\x1b[1x", "", "\x1b[3;1;1;128;128;1;0x"},
      {"DECREQTPARM with another parameter", "\x1b[2xz", "z", ""},
  };
  for (const auto& c : cases) {
    AnsiScreen fresh;
    std::string answer;
    fresh.SetAnswerSink([&answer](std::string_view bytes) { answer.append(bytes); });
    fresh.Feed(c.stream);
    EXPECT_EQ(fresh.RowText(0, 0, fresh.Columns()), c.row) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
  }
  // Any split of the stream gives the same screen.
  for (const auto& c : cases) {
    AnsiScreen split;
    for (char ch : c.stream) split.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(split.RowText(0, 0, split.Columns()), c.row) << c.name << ", byte by byte";
  }
}

// Text runs and plain CSI sequences are taken whole when a piece holds them whole, byte by byte
// otherwise: every cell, the cursor and the answers come out the same for any split. The
// streams mix both with what must not be taken whole: sequences past a bound, controls and DEL
// inside a sequence, private markers, REP, concealed text and DEC graphics.
TEST_F(ScreenTest, TextRunsAndPlainSequencesTakenWholeShowAsByteByByte) {
  const std::string seventeen = "\x1b[3;3H\x1b[" + std::string(16, ';') + "9HX";
  const std::string menu =
      "\x1b[0m\x1b[2J\x1b[H\x1b[1;33;44m\xC9\xCD\xCD\xBB\x1b[2;1H\xBA\x1b[2;4H\xBA"
      "\x1b[3;2H\x1b[1;31m[A]\x1b[0;32m Dateien\x1b[s\x1b[24;1H\x1b[0;30;47m Zeit\x1b[K\x1b[u"
      "\xDB\xB2\xB1\xB0\x1b[6n";
  const std::string streams[] = {
      menu,
      "ab\x1b[1000000;5Hc\x1b[00000000012;3Hd" + seventeen,
      "a\x1b[1\r;3Hb\x1b[2\x7f;5Hc\x1b[?25l\x1b[?6h\x1b[6n\x1b[?6l\x1b[1;1H",
      "x\x1b[4b\x1b[8mhidden\x1b[28m\x1b(0qqq_\x1b(Bok\x1b[3C\x1b[1;2r\x1b[r",
      "\x1b[31mred\x1b[m\x1b[5;10H\x1b[2Ktext \x1b[1K\x1b[10;70Hwrapping past the edge \x1b[x",
  };
  const size_t pieces[] = {1, 2, 3, 5, 7, 4096};
  auto cells = [](const AnsiScreen& s) {
    std::vector<AnsiCell> all;
    for (int r = 0; r < s.Rows(); ++r)
      for (int c = 0; c < s.Columns(); ++c) all.push_back(s.Cell(r, c));
    return all;
  };
  for (const std::string& stream : streams) {
    AnsiScreen whole;
    std::string wholeAnswers;
    whole.SetAnswerSink([&wholeAnswers](std::string_view bytes) { wholeAnswers.append(bytes); });
    whole.Feed(stream);
    for (const size_t piece : pieces) {
      AnsiScreen split;
      std::string splitAnswers;
      split.SetAnswerSink([&splitAnswers](std::string_view bytes) { splitAnswers.append(bytes); });
      for (size_t at = 0; at < stream.size(); at += piece) {
        split.Feed(std::string_view(stream).substr(at, piece));
      }
      EXPECT_TRUE(cells(split) == cells(whole)) << stream << ", pieces of " << piece;
      EXPECT_EQ(split.CursorRow(), whole.CursorRow()) << stream << ", pieces of " << piece;
      EXPECT_EQ(split.CursorColumn(), whole.CursorColumn()) << stream << ", pieces of " << piece;
      EXPECT_EQ(splitAnswers, wholeAnswers) << stream << ", pieces of " << piece;
    }
  }
}

// Streams the fuzzer found where the screen and the library once went apart: a REP the library
// took with nothing to repeat (it never ended), a control after the ESC that ends a status
// request (the library took a request it answers badly), a scroll region with an intermediate
// amid its numbers in origin mode (the cursor report named no cell). The screen goes on and
// its cursor report names a cell.
TEST_F(ScreenTest, StreamsTheFuzzerFoundLeaveTheScreenWorking) {
  const std::string streams[] = {
      std::string("\x1b[b\x1b\0\0\x10[b\x1b[b", 12),
      std::string("\x1bP$q\x1b\x1bP$q\x1d\\\0\r25l\x1b\x1b\x1d\\", 20),
      "\x1b[20(25:::r\x1b[?6h\x1b[5;1H",
  };
  for (const std::string& stream : streams) {
    AnsiScreen fresh;
    std::string answer;
    fresh.SetAnswerSink([&answer](std::string_view bytes) { answer.append(bytes); });
    fresh.Feed(stream);
    answer.clear();
    fresh.Feed("\x1b[6n");
    int row = 0, column = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "\x1b[%d;%dR", &row, &column), 2) << answer;
    EXPECT_GE(row, 1);
    EXPECT_LE(row, fresh.Rows());
    EXPECT_GE(column, 1);
    EXPECT_LE(column, fresh.Columns());
  }
}

// DECCOLM: the screen switches to 132 columns and back to 80, cleared each time with the cursor
// homed and the scroll region the whole screen.
TEST_F(ScreenTest, TheColumnSwitchClearsAndResizesTheScreen) {
  screen.Feed("\x1b[5;10r\x1b[20;1Hwhat was there");
  screen.Feed("\x1b[?3h");
  EXPECT_EQ(screen.Columns(), 132);
  EXPECT_EQ(screen.ColumnMode(), 132);
  EXPECT_EQ(screen.Rows(), AnsiScreen::kDefaultRows);
  EXPECT_EQ(Row(19), "");
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
  screen.Feed("\x1b[25;132Hx\x1b[6n");
  EXPECT_EQ(answers, "\x1b[25;132R") << "no scroll region left";
  screen.Feed("\x1b[?3l");
  EXPECT_EQ(screen.Columns(), 80);
  EXPECT_EQ(screen.ColumnMode(), 80);
  EXPECT_EQ(Row(24), "") << "the 80-column screen is cleared";
  // A resize keeps no other width; the view sizes the screen with its column mode.
  screen.Feed("\x1b[?3;6h\x1b[6n");
  EXPECT_EQ(screen.Columns(), 132);
  EXPECT_EQ(answers.substr(answers.size() - 6), "\x1b[1;1R") << "origin mode set with it";
}

// Lines of double width and height: the row's size, half its cells, the rest blank.
TEST_F(ScreenTest, DoubleWidthAndHeightLinesHaveHalfTheCells) {
  screen.Feed(std::string(80, 'x') +
              "\x1b[1;1H\x1b#6\x1b[2;1H\x1b#3Top\r\n\x1b#4Bottom\r\n\x1b#5y");
  EXPECT_EQ(screen.RowSize(0), LineSize::DoubleWidth);
  EXPECT_EQ(Row(0), std::string(40, 'x'));
  EXPECT_EQ(screen.RowSize(1), LineSize::DoubleTop);
  EXPECT_EQ(screen.RowSize(2), LineSize::DoubleBottom);
  EXPECT_EQ(Row(1), "Top");
  EXPECT_EQ(Row(2), "Bottom");
  EXPECT_EQ(screen.RowSize(3), LineSize::Single);
  screen.Feed("\x1b[1;1H\x1b[2K\x1b[1;100H\x1b[6n");
  EXPECT_EQ(answers, "\x1b[1;40R") << "the cursor stays on the half";
  EXPECT_EQ(screen.RowSize(-1), LineSize::Single);
}

// What the remote sent before a resize, and the resize: afterwards the cursor is on the grid,
// a cursor report gives its place and text lands there.
TEST_F(ScreenTest, AResizeLeavesTheCursorOnTheGridWhateverCameBefore) {
  std::string full;
  for (int r = 1; r <= 25; ++r)
    full += "\x1b[" + std::to_string(r) + ";1HZeile " + std::to_string(r);
  const struct {
    const char* name;
    std::string before;
    int rows, columns;
    std::string after;
    const char* report;
  } cases[] = {
      {"insert mode and the alignment pattern", "\x1b[4h\x1b#8", 22, 80, "x", "\x1b[1;2R"},
      {"a full screen with the cursor homed", full + "\x1b[H", 10, 80, "", "\x1b[1;1R"},
      {"a full screen with the cursor on row 3", full + "\x1b[3;4H", 20, 80, "", "\x1b[1;4R"},
      {"a scroll region below the new bottom", "\x1b[20;25r", 10, 80, "\x1b[10;1H\n\x1b[81S",
       "\x1b[10;1R"},
      {"a cursor saved beyond the new width", "\x1b[1;75H\0337", 21, 39, "\0338", "\x1b[1;39R"},
      {"a double-width line on the narrowest screen", "", 4, 1, "\x1b#6\x1b[4habc", "\x1b[2;2R"},
      {"a sequence cut by the resize", "\x1b[5;", 20, 80, "9Hx", "\x1b[1;2R"},
  };
  for (const auto& c : cases) {
    AnsiScreen fresh;
    std::string answer;
    fresh.SetAnswerSink([&answer](std::string_view bytes) { answer.append(bytes); });
    fresh.Feed(c.before);
    fresh.Resize(c.rows, c.columns);
    fresh.Feed(c.after);
    EXPECT_GE(fresh.CursorRow(), 0) << c.name;
    EXPECT_LT(fresh.CursorRow(), fresh.Rows()) << c.name;
    EXPECT_GE(fresh.CursorColumn(), 0) << c.name;
    EXPECT_LT(fresh.CursorColumn(), fresh.Columns()) << c.name;
    fresh.Feed("\x1b[6n");
    EXPECT_EQ(answer, c.report) << c.name;
  }
}

// On a UTF-8 line a wide character takes two cells; deleting its left half (DCH at its place)
// leaves the right half a blank of its own, on the screen and in the scroll-back, so that the
// row's text keeps the blank where it shows.
TEST_F(ScreenTest, TheRightHalfOfADeletedWideCharacterIsABlankOfItsOwn) {
  screen.SetLineCharset(LineCharset::Utf8);
  screen.Feed(
      "\x1b[H\xE6\x97\xA5\xE6\x9C\xAC"
      "ab\x1b[1;1H\x1b[P");
  const int widths[] = {1, 2, 0, 1, 1};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(screen.Cell(0, c).width, widths[c]) << c;
  EXPECT_EQ(Row(0), " 本ab");
  for (int i = 0; i < 30; ++i) screen.Feed("\r\n");
  EXPECT_EQ(screen.RowText(-screen.ScrollbackCount(), 0, 80), " 本ab");
}

// A wide character written one cell left of another covers that one's left half: the right
// half it leaves is a blank of its own, though the library calls its own right half two cells
// wide then (the fuzzer found it).
TEST_F(ScreenTest, AWideCharacterOverTheLeftHalfOfAnotherLeavesItsRightHalfABlank) {
  screen.SetLineCharset(LineCharset::Utf8);
  screen.Feed("\x1b[1;3H\xE6\x97\xA5\x1b[1;1HQ\xE6\x9C\xAC");
  const int widths[] = {1, 2, 0, 1, 1};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(screen.Cell(0, c).width, widths[c]) << c;
  EXPECT_EQ(screen.RowText(0, 0, 5), "Q本");
}

// A wide character on a line of double width whose half no longer has room for it (the screen
// made two columns wide, one cell in the half): it shows in its one cell (the fuzzer found it).
TEST_F(ScreenTest, AWideCharacterAtTheEndOfADoubleWidthLineShowsInOneCell) {
  AnsiScreen narrow(3, 4);
  narrow.SetLineCharset(LineCharset::Utf8);
  narrow.Feed("\x1b#6\xE6\x97\xA5");
  narrow.Resize(3, 2);
  EXPECT_EQ(narrow.Cell(0, 0).width, 1);
  EXPECT_EQ(narrow.Cell(0, 1).width, 1);
  EXPECT_EQ(narrow.RowText(0, 0, 2), "日");
}

// A control string cut by a resize is dropped to its end; when a control stands between the
// ESC and the backslash of its terminator, the emulation must not keep that ESC: it would take
// the text after it for an escape sequence (and, after a status request's opener, for a request
// of its own, which the library answers by reading memory it has not got).
TEST_F(ScreenTest, ACutStringEndedAfterAControlLeavesNoEscapePending) {
  screen.Feed("\x1bP$q");
  screen.Resize(20, 60);
  screen.Feed("m\x1b\x1d\\AB\xFF$\xFFP$q\xFF\x1b\x1d\\");
  EXPECT_EQ(Row(0).substr(0, 2), "AB");
  EXPECT_TRUE(answers.empty());
}

// REP on a UTF-8 line: a character that may be wide is sent again, so a wide one at the last
// column wraps (the library's own REP would put it past the end of the row).
TEST_F(ScreenTest, ARepeatedWideCharacterWrapsAtTheLastColumn) {
  screen.SetLineCharset(LineCharset::Utf8);
  screen.Feed("\x1b[1;78H\xE6\x97\xA5\x1b[2b");
  EXPECT_EQ(screen.Cell(0, 77).width, 2);
  EXPECT_EQ(Row(1), "日日");
  screen.Feed("\r\n\xE2\x94\x80\x1b[3b|");  // box drawing, narrow
  EXPECT_EQ(Row(2), "────|");
  screen.Feed("\r\nx\x1b[3b");
  EXPECT_EQ(Row(3), "xxxx");
}

// The screen's VT fixes on a UTF-8 line, where a character may take several bytes and two
// cells: the first row and the cursor's column after each stream, whole and byte by byte.
TEST_F(ScreenTest, TheVtFixesHoldForTheCharactersOfAUtf8Line) {
  const struct {
    const char* name;
    std::string stream;
    std::string row;
    int column;
  } cases[] = {
      {"REP repeats a character of two bytes", "\xC3\xA9\x1b[2b", "\u00E9\u00E9\u00E9", 3},
      {"REP repeats a character cut short", "\xE6\x97\x1b[b|", "\uFFFD\uFFFD|", 3},
      {"concealed wide text keeps its two cells", "\x1b[8m\xE6\x97\xA5\x1b[0mx", "  x", 3},
      {"concealed combining mark takes no cell", "a\x1b[8m\xCC\x81\x1b[0mx", "ax", 2},
      {"DEL inside a character is ignored, the character cut", "\xC3\x7f\xA9", "\uFFFD\uFFFD", 2},
      {"DEC graphics", "\x1b(0q_\x1b(B\xE2\x94\x80", "\u2500 \u2500", 3},
      {"a title with UTF-8 in it shows nothing", "\x1b]0;\xC3\xA9\xE6\x07x", "x", 1},
  };
  for (const auto& c : cases) {
    for (const bool split : {false, true}) {
      AnsiScreen fresh;
      fresh.SetLineCharset(LineCharset::Utf8);
      if (split) {
        for (char ch : c.stream) fresh.Feed(std::string_view(&ch, 1));
      } else {
        fresh.Feed(c.stream);
      }
      EXPECT_EQ(fresh.RowText(0, 0, fresh.Columns()), c.row) << c.name << (split ? ", split" : "");
      EXPECT_EQ(fresh.CursorColumn(), c.column) << c.name << (split ? ", split" : "");
    }
  }
}

}  // namespace
}  // namespace korvane
