// The main window's status strip read back from the screen: each text the strip may show is
// drawn as the strip draws it (black on the window grey, the program's font), and the one that
// matches the bottom of the window best is the answer ("" when none matches well). Needs a
// QGuiApplication on the same display, for the fonts the program draws with.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace korvane::testing::e2e {

class StripReader {
 public:
  // The texts to look for, UTF-8.
  explicit StripReader(const std::vector<std::string>& texts);

  // The candidate the strip of the top-level window `w` shows, or "".
  std::string Read(Display* d, Window w) const;

 private:
  struct Point {
    int x, y;
  };
  struct Candidate {
    std::string text;
    std::vector<Point> dark;
    int width = 0;
  };

  static double BestScore(const Candidate& c, const std::vector<bool>& dark, int width, int height);

  std::vector<Candidate> candidates_;
};

}  // namespace korvane::testing::e2e
