/*
 * Computes the layout from the client size alone, so it can simply be called again after a size
 * change. The strip's fields and separators keep fixed distances from the left edge, while the
 * scroll bar and indicators move with the right one.
 */
#include "shell/main_layout.h"

namespace korvane {

MainLayout ComputeMainLayout(int w, int h) {
  MainLayout l;
  // At 640 x 480 the terminal ends at y 460, exactly where the strip begins.
  l.terminal = {2, 2, w - 69, h - 22};
  l.scrollBar = {w - 15, 0, 15, h - kStripHeight};
  l.strip = {0, h - kStripHeight, w, kStripHeight};

  // Each separator appears only once its full width fits: 240 + 10 = 250.
  l.firstSeparatorShown = w > 250;
  l.secondSeparatorShown = w > 390;
  l.firstSeparator = {240, h - kStripHeight};
  l.secondSeparator = {380, h - kStripHeight};

  l.captureFieldShown = w > 240;
  l.scriptFieldShown = w > 340;
  l.statusFieldShown = w > 480;
  l.captureField = {5, h - 18};
  l.scriptField = {248, h - 18};
  l.statusField = {388, h - 18};

  l.indicatorColumn = {w - 50, h - 175, 35, 152};
  l.connectionArea = {w - 50, h - 175, 35, 32};
  l.connectionIcon = {w - 50, h - 175};
  l.modemArea = {w - 50, h - 120, 35, 30};
  l.modemUpperIcon = {w - 50, h - 125};
  l.modemLowerIcon = {w - 50, h - 95};
  l.hookArea = {w - 50, h - 85, 35, 50};
  l.hookUpperIcon = {w - 50, h - 85};
  l.hookLowerIcon = {w - 50, h - 55};
  l.modemLinesArea = {w - 50, h - 235, 35, 56};
  return l;
}

}  // namespace korvane
