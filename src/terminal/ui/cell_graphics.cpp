#include "terminal/ui/cell_graphics.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <cstdint>

namespace korvane {

namespace {

// The weight of a line from the centre of a cell towards one of its edges.
enum class Arm : uint8_t { None, Single, Double };

struct Arms {
  Arm up, down, left, right;
};

// The box-drawing characters of code page 437 by their arms.
struct BoxGlyph {
  char32_t glyph;
  Arms arms;
};

constexpr Arm N = Arm::None;
constexpr Arm S = Arm::Single;
constexpr Arm D = Arm::Double;

constexpr BoxGlyph kBoxGlyphs[] = {
    {U'─', {N, N, S, S}}, {U'│', {S, S, N, N}}, {U'┌', {N, S, N, S}}, {U'┐', {N, S, S, N}},
    {U'└', {S, N, N, S}}, {U'┘', {S, N, S, N}}, {U'├', {S, S, N, S}}, {U'┤', {S, S, S, N}},
    {U'┬', {N, S, S, S}}, {U'┴', {S, N, S, S}}, {U'┼', {S, S, S, S}}, {U'═', {N, N, D, D}},
    {U'║', {D, D, N, N}}, {U'╒', {N, S, N, D}}, {U'╓', {N, D, N, S}}, {U'╔', {N, D, N, D}},
    {U'╕', {N, S, D, N}}, {U'╖', {N, D, S, N}}, {U'╗', {N, D, D, N}}, {U'╘', {S, N, N, D}},
    {U'╙', {D, N, N, S}}, {U'╚', {D, N, N, D}}, {U'╛', {S, N, D, N}}, {U'╜', {D, N, S, N}},
    {U'╝', {D, N, D, N}}, {U'╞', {S, S, N, D}}, {U'╟', {D, D, N, S}}, {U'╠', {D, D, N, D}},
    {U'╡', {S, S, D, N}}, {U'╢', {D, D, S, N}}, {U'╣', {D, D, D, N}}, {U'╤', {N, S, D, D}},
    {U'╥', {N, D, S, S}}, {U'╦', {N, D, D, D}}, {U'╧', {S, N, D, D}}, {U'╨', {D, N, S, S}},
    {U'╩', {D, N, D, D}}, {U'╪', {S, S, D, D}}, {U'╫', {D, D, S, S}}, {U'╬', {D, D, D, D}},
};

constexpr char32_t kFullBlock = U'█';
constexpr char32_t kLowerHalf = U'▄';
constexpr char32_t kUpperHalf = U'▀';
constexpr char32_t kLeftHalf = U'▌';
constexpr char32_t kRightHalf = U'▐';
constexpr char32_t kLightShade = U'░';
constexpr char32_t kMediumShade = U'▒';
constexpr char32_t kDarkShade = U'▓';

// The control pictures of DEC graphics: two small letters, the first at the top left of the
// cell, the second at the bottom right, as a VT draws them (fonts seldom have these glyphs).
struct ControlPicture {
  char32_t glyph;
  char letters[2];
};
constexpr ControlPicture kControlPictures[] = {
    {U'\u2409', {'H', 'T'}}, {U'\u240A', {'L', 'F'}}, {U'\u240B', {'V', 'T'}},
    {U'\u240C', {'F', 'F'}}, {U'\u240D', {'C', 'R'}}, {U'\u2424', {'N', 'L'}},
};

bool DrawControlPicture(QPainter& p, char32_t glyph, const QRect& r, const QColor& c) {
  for (const ControlPicture& picture : kControlPictures) {
    if (picture.glyph != glyph) continue;
    p.save();
    p.setPen(c);
    QFont font = p.font();
    font.setPixelSize(std::max(1, r.height() / 2));
    p.setFont(font);
    const QRect topLeft(r.left(), r.top(), r.width() * 2 / 3, r.height() / 2);
    const QRect bottomRight(r.right() - r.width() * 2 / 3 + 1, r.top() + r.height() / 2,
                            r.width() * 2 / 3, r.height() - r.height() / 2);
    p.drawText(topLeft, Qt::AlignCenter, QString(QLatin1Char(picture.letters[0])));
    p.drawText(bottomRight, Qt::AlignCenter, QString(QLatin1Char(picture.letters[1])));
    p.restore();
    return true;
  }
  return false;
}

// The scan lines of DEC graphics: a horizontal line at the first, third, seventh or ninth of
// the nine scan lines of a cell (the fifth is the box line through the middle).
struct ScanLine {
  char32_t glyph;
  int scan;
};
constexpr ScanLine kScanLines[] = {{U'\u23BA', 1}, {U'\u23BB', 3}, {U'\u23BC', 7}, {U'\u23BD', 9}};
constexpr int kScanLinesPerCell = 9;

bool DrawScanLine(QPainter& p, char32_t glyph, const QRect& r, const QColor& c) {
  for (const ScanLine& line : kScanLines) {
    if (line.glyph != glyph) continue;
    const int y = r.top() + (line.scan - 1) * (r.height() - 1) / (kScanLinesPerCell - 1);
    p.fillRect(QRect(r.left(), y, r.width(), 1), c);
    return true;
  }
  return false;
}

const Arms* FindArms(char32_t glyph) {
  for (const BoxGlyph& b : kBoxGlyphs)
    if (b.glyph == glyph) return &b.arms;
  return nullptr;
}

QColor Mix(const QColor& a, const QColor& b, int aQuarters) {
  const auto mix = [aQuarters](int x, int y) { return (x * aQuarters + y * (4 - aQuarters)) / 4; };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Fills the pixels from x0 to x1 and y0 to y1, both ends included, whichever way round.
void Span(QPainter& p, int x0, int y0, int x1, int y1, const QColor& c) {
  p.fillRect(
      QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1))),
      c);
}

void DrawBox(QPainter& p, const Arms& a, const QRect& r, const QColor& c) {
  const int cx = r.left() + r.width() / 2;
  const int cy = r.top() + r.height() / 2;
  // The gap between the two lines of a double line, from the centre.
  const int d = std::max(1, std::min(r.width(), r.height()) / 5);
  const int x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
  const bool upD = a.up == Arm::Double, downD = a.down == Arm::Double;
  const bool leftD = a.left == Arm::Double, rightD = a.right == Arm::Double;
  const int verticalDoubles = int{upD} + int{downD};
  const int horizontalDoubles = int{leftD} + int{rightD};

  // Horizontal arms. A double arm's two lines stop where they meet the vertical lines.
  if (a.right == Arm::Single) {
    const int from = verticalDoubles == 2 ? cx + d : verticalDoubles == 1 ? cx - d : cx;
    Span(p, from, cy, x1, cy, c);
  } else if (rightD) {
    const int upper = upD ? cx + d : downD ? cx - d : cx;
    const int lower = downD ? cx + d : upD ? cx - d : cx;
    Span(p, upper, cy - d, x1, cy - d, c);
    Span(p, lower, cy + d, x1, cy + d, c);
  }
  if (a.left == Arm::Single) {
    const int to = verticalDoubles == 2 ? cx - d : verticalDoubles == 1 ? cx + d : cx;
    Span(p, x0, cy, to, cy, c);
  } else if (leftD) {
    const int upper = upD ? cx - d : downD ? cx + d : cx;
    const int lower = downD ? cx - d : upD ? cx + d : cx;
    Span(p, x0, cy - d, upper, cy - d, c);
    Span(p, x0, cy + d, lower, cy + d, c);
  }
  // Vertical arms, the same way round.
  if (a.down == Arm::Single) {
    const int from = horizontalDoubles == 2 ? cy + d : horizontalDoubles == 1 ? cy - d : cy;
    Span(p, cx, from, cx, y1, c);
  } else if (downD) {
    const int leftLine = leftD ? cy + d : rightD ? cy - d : cy;
    const int rightLine = rightD ? cy + d : leftD ? cy - d : cy;
    Span(p, cx - d, leftLine, cx - d, y1, c);
    Span(p, cx + d, rightLine, cx + d, y1, c);
  }
  if (a.up == Arm::Single) {
    const int to = horizontalDoubles == 2 ? cy - d : horizontalDoubles == 1 ? cy + d : cy;
    Span(p, cx, y0, cx, to, c);
  } else if (upD) {
    const int leftLine = leftD ? cy - d : rightD ? cy + d : cy;
    const int rightLine = rightD ? cy - d : leftD ? cy + d : cy;
    Span(p, cx - d, y0, cx - d, leftLine, c);
    Span(p, cx + d, y0, cx + d, rightLine, c);
  }
}

}  // namespace

bool DrawCellGraphic(QPainter& p, char32_t glyph, const QRect& r, const QColor& fg,
                     const QColor& bg) {
  const int halfHeight = r.height() / 2;
  const int halfWidth = r.width() / 2;
  switch (glyph) {
    case kFullBlock:
      p.fillRect(r, fg);
      return true;
    case kUpperHalf:
      p.fillRect(QRect(r.left(), r.top(), r.width(), halfHeight), fg);
      return true;
    case kLowerHalf:
      p.fillRect(QRect(r.left(), r.top() + halfHeight, r.width(), r.height() - halfHeight), fg);
      return true;
    case kLeftHalf:
      p.fillRect(QRect(r.left(), r.top(), halfWidth, r.height()), fg);
      return true;
    case kRightHalf:
      p.fillRect(QRect(r.left() + halfWidth, r.top(), r.width() - halfWidth, r.height()), fg);
      return true;
    case kLightShade:
      p.fillRect(r, Mix(fg, bg, 1));
      return true;
    case kMediumShade:
      p.fillRect(r, Mix(fg, bg, 2));
      return true;
    case kDarkShade:
      p.fillRect(r, Mix(fg, bg, 3));
      return true;
    default:
      break;
  }
  if (DrawControlPicture(p, glyph, r, fg) || DrawScanLine(p, glyph, r, fg)) return true;
  const Arms* arms = FindArms(glyph);
  if (arms == nullptr) return false;
  DrawBox(p, *arms, r, fg);
  return true;
}

}  // namespace korvane
