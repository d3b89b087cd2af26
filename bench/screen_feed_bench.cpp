// screen_feed_bench: the ANSI display's receive path without a window or a line: the bytes of
// the flood, in the pieces a poll reads, go through the feed (the splitter's role for each
// byte, then the screen, with the emulation library behind it). Beside it the library alone
// takes the same screens, already turned into UTF-8, in the same pieces: the ratio tells what
// the screen costs on top of the emulation itself.
//
//   screen_feed_bench [--size MB] [--runs N] [--plain]
//
// --plain floods plain lines instead of bulletin-board screens.
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "flood_text.h"
#include "platform/oem_glyphs.h"
#include "platform/utf8.h"
#include "terminal/ansi_feed.h"
#include "terminal/ansi_screen.h"

namespace {

constexpr size_t kPiece = 4096;  // what one read of the port takes at most
constexpr double kMegabyte = 1024.0 * 1024.0;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The feed as the serial link drives it: every byte's role first (runs of text and plain CSI
// sequences at a time), then the screen.
double FeedRun(const std::string& text) {
  korvane::AnsiScreen screen;
  korvane::AnsiFeed feed(screen);
  int firstRow = 0, lastRow = 0;
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < text.size(); at += kPiece) {
    const std::string_view piece = std::string_view(text).substr(at, kPiece);
    for (size_t i = 0; i < piece.size();) {
      size_t run = feed.TakeTextRun(piece.substr(i), true);
      if (run == 0) run = feed.TakePlainCsi(piece.substr(i), true);
      if (run == 0) feed.Take(static_cast<uint8_t>(piece[i++]), true);
      i += run;
    }
    feed.Flush();
    screen.TakeChangedRows(firstRow, lastRow);
  }
  return Seconds(start);
}

// The library alone, on the same characters as UTF-8.
double LibraryRun(const std::string& utf8, size_t pieces) {
  VTerm* vt = vterm_new(korvane::AnsiScreen::kDefaultRows, korvane::AnsiScreen::kDefaultColumns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(screen, 1);
  const size_t piece = utf8.size() / pieces + 1;
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < utf8.size(); at += piece) {
    vterm_input_write(vt, utf8.data() + at, std::min(piece, utf8.size() - at));
    vterm_screen_flush_damage(screen);
  }
  const double seconds = Seconds(start);
  vterm_free(vt);
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  double megabytes = 20;
  int runs = 5;
  bool plain = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      megabytes = std::atof(argv[++i]);
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--plain") {
      plain = true;
    } else {
      std::fprintf(stderr, "usage: %s [--size MB] [--runs N] [--plain]\n", argv[0]);
      return 2;
    }
  }
  const auto bytes = static_cast<size_t>(megabytes * kMegabyte);
  const std::string text = plain ? FloodText(bytes) : AnsiFloodText(bytes);
  std::string utf8;
  utf8.reserve(text.size() * 2);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    korvane::AppendUtf8(utf8, b < 0x80 ? b : static_cast<uint32_t>(korvane::OemGlyph(b)));
  }
  const size_t pieces = (text.size() + kPiece - 1) / kPiece;
  std::vector<double> screen, library, ratio;
  for (int r = 0; r < runs; ++r) {
    const double s = FeedRun(text);
    const double l = LibraryRun(utf8, pieces);
    screen.push_back(text.size() / kMegabyte / s);
    library.push_back(text.size() / kMegabyte / l);
    ratio.push_back(l / s);
  }
  auto range = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()));
  };
  std::printf("%d runs, %.1f MB of %s in %zu-byte pieces\n", runs, text.size() / kMegabyte,
              plain ? "plain lines" : "bulletin-board screens", kPiece);
  std::printf("feed and screen MB/s         median %8.2f  range %8.2f - %8.2f\n", Median(screen),
              range(screen).first, range(screen).second);
  std::printf("library alone MB/s           median %8.2f  range %8.2f - %8.2f\n", Median(library),
              range(library).first, range(library).second);
  std::printf("rate, screen / library alone median %8.3f  range %8.3f - %8.3f\n", Median(ratio),
              range(ratio).first, range(ratio).second);
  return 0;
}
