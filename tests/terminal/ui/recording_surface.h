// A terminal surface that records what the view logic asks of the window, with a client
// size the test sets.
#pragma once

#include <vector>

#include "terminal/ui/terminal_surface.h"

namespace korvane::testing {

class RecordingSurface final : public TerminalSurface {
 public:
  int ClientWidth() const override { return width; }
  int ClientHeight() const override { return height; }
  void RepaintAll() override { ++repaint_all; }
  void Repaint(const PixelRect& area) override { repaints.push_back(area); }
  void ScrollUp(int pixels) override { scrolls.push_back(pixels); }
  void Beep() override { ++beeps; }
  void TakeFocus() override { ++focus_requests; }

  void Clear() {
    repaint_all = 0;
    repaints.clear();
    scrolls.clear();
    beeps = 0;
    focus_requests = 0;
  }
  // Whether one of the repaints asked for covers `area` (the view may join neighbours).
  bool Repainted(const PixelRect& area) const {
    for (const PixelRect& r : repaints) {
      if (r.x <= area.x && r.y <= area.y && r.x + r.width >= area.x + area.width &&
          r.y + r.height >= area.y + area.height) {
        return true;
      }
    }
    return false;
  }

  int width = 640;
  int height = 0;
  int repaint_all = 0;
  std::vector<PixelRect> repaints;
  std::vector<int> scrolls;
  int beeps = 0;
  int focus_requests = 0;
};

}  // namespace korvane::testing
