// Where the main window puts its parts for a client area of W x H pixels: the terminal window,
// its scroll bar, the status strip along the bottom with its separators and three text fields,
// and the indicator column (connection, modem, hook) at the right above the strip. Rectangles
// include their left and top edges and exclude their right and bottom edges.
#pragma once

namespace korvane {

struct LayoutPoint {
  int x = 0;
  int y = 0;
  bool operator==(const LayoutPoint&) const = default;
};

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool operator==(const LayoutRect&) const = default;
};

// The height of the status strip and of its pictures.
inline constexpr int kStripHeight = 20;
// The height of a text field's box.
inline constexpr int kStatusTextHeight = 16;
// The widest a capture-file or script name may be shown before its start is cut off.
inline constexpr int kShortenedNameWidth = 122;
// Every indicator icon is this wide and high.
inline constexpr int kIconSize = 32;

// The scroll bar's place from creation until the first size change.
inline constexpr LayoutRect kInitialScrollBarRect{620, 20, 20, 200};

struct MainLayout {
  LayoutRect terminal;
  LayoutRect scrollBar;
  LayoutRect strip;

  // Separators, each 10 x 20, shown only when the window is wide enough.
  bool firstSeparatorShown = false;   // at x 240 when W > 250
  bool secondSeparatorShown = false;  // at x 380 when W > 390
  LayoutPoint firstSeparator;
  LayoutPoint secondSeparator;

  // Text fields: where the text starts, and whether the window is wide enough for it.
  bool captureFieldShown = false;  // W > 240
  bool scriptFieldShown = false;   // W > 340
  bool statusFieldShown = false;   // W > 480
  LayoutPoint captureField;
  LayoutPoint scriptField;
  LayoutPoint statusField;

  // The column the indicators stand in, their areas (cleared with the workspace colour) and
  // where their icons go.
  LayoutRect indicatorColumn;  // x W - 50 to W - 15, y H - 175 to H - 23
  LayoutRect connectionArea;
  LayoutPoint connectionIcon;
  LayoutRect modemArea;
  LayoutPoint modemUpperIcon;  // "MODEM_1"
  LayoutPoint modemLowerIcon;  // "MODEM_4"
  LayoutRect hookArea;         // also where a click works the line
  LayoutPoint hookUpperIcon;   // "ICON_3", off hook only
  LayoutPoint hookLowerIcon;   // "ICON_1" on hook, "ICON_2" off hook
  // Above the column, the modem status lines of the port (four rows).
  LayoutRect modemLinesArea;  // x W - 50 to W - 15, y H - 235 to H - 179
};

MainLayout ComputeMainLayout(int width, int height);

}  // namespace korvane
