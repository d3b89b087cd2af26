// A terminal window that records what the character pipeline asks of it: beeps, focus
// requests and the drawing steps after each stored character. scrolled_back sets what the
// bookkeeping step answers.
#pragma once

#include <cstdint>
#include <vector>

#include "terminal/terminal_view.h"

namespace korvane::testing {

class RecordingTerminalView final : public TerminalView {
 public:
  struct Draw {
    char ch;
    int16_t linesBefore;
    int16_t width;
    bool operator==(const Draw&) const = default;
  };

  void Beep() override { ++beeps; }
  void TakeFocus() override { ++focus_requests; }
  bool UpdateAfterChar(int16_t linesBefore) override {
    updates.push_back(linesBefore);
    return scrolled_back;
  }
  void DrawAfterChar(char ch, int16_t linesBefore, int16_t width) override {
    draws.push_back({ch, linesBefore, width});
  }

  int beeps = 0;
  int focus_requests = 0;
  bool scrolled_back = false;
  std::vector<int16_t> updates;
  std::vector<Draw> draws;
};

}  // namespace korvane::testing
