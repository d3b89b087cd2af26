// Qt before Xlib, whose macros (Bool, Status, None) would break Qt's headers; the order is
// kept by hand, since this file's own header, which includes Xlib, would otherwise come first.
// clang-format off
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "shell/main_layout.h"
#include "toolkit/workspace_colour.h"

#include "strip_reader.h"

#include <X11/Xutil.h>

#include <algorithm>
// clang-format on

namespace korvane::testing::e2e {

namespace {

// The share of a text's dark pixels that must be found, used both to drop places early and as the
// bar the best score has to pass.
constexpr double kMatchNeeded = 0.8;

// Compares the sum of the three 8-bit channels with 288, an average of 96: 0x404040 gives 192 and
// is dark, 0x808080 gives 384 and is not.
bool IsDark(unsigned long pixel) {
  return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3UL * 96;
}

// Font, height, colours and alignment have to agree with the program's own drawing, because the
// comparison is made pixel by pixel.
QImage Render(const QString& text) {
  const QFont font = QGuiApplication::font();
  const int width = QFontMetrics(font).horizontalAdvance(text);
  QImage image(width, korvane::kStatusTextHeight, QImage::Format_RGB32);
  image.fill(QColor(korvane::kWorkspaceColour));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  return image;
}

}  // namespace

// Drawing is done once here; Read then works with the stored positions of dark pixels, relative to
// the text's box.
StripReader::StripReader(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    const QImage image = Render(QString::fromStdString(text));
    Candidate candidate{text, {}, image.width()};
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (IsDark(image.pixel(x, y) & 0xFFFFFF)) candidate.dark.push_back({x, y});
      }
    }
    candidates_.push_back(std::move(candidate));
  }
}

std::string StripReader::Read(Display* d, Window w) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w, &attributes)) return {};
  const int width = attributes.width, height = korvane::kStripHeight;
  // Fetches just the lowest kStripHeight rows of the window, at its current size, so a resize
  // between two reads does no harm.
  XImage* image = XGetImage(d, w, 0, attributes.height - height, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  // One flag per pixel, row after row: the pixel at x, y is at y * width + x, the same layout
  // BestScore relies on.
  std::vector<bool> dark(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) dark[y * width + x] = IsDark(XGetPixel(image, x, y));
  }
  XDestroyImage(image);

  std::string best;
  // Starting at the bar with a strict comparison means that a score of exactly 0.8 is no match,
  // and that of two equal scores the earlier candidate stays.
  double bestScore = kMatchNeeded;
  for (const Candidate& c : candidates_) {
    const double score = BestScore(c, dark, width, height);
    if (score > bestScore) bestScore = score, best = c.text;
  }
  return best;
}

// The share of the text's dark pixels found at the best place, less the dark pixels in its
// box that the text does not have.
double StripReader::BestScore(const Candidate& c, const std::vector<bool>& dark, int width,
                              int height) {
  // A text without dark pixels, such as an empty one, would otherwise lead to a division by zero
  // below.
  if (c.dark.empty()) return 0;
  std::vector<bool> mine(static_cast<size_t>(c.width * korvane::kStatusTextHeight));
  for (const Point& p : c.dark) mine[p.y * c.width + p.x] = true;
  double best = 0;
  // Tries each offset at which the whole box fits. A text wider than the window gets no offset and
  // scores 0.
  for (int oy = 0; oy + korvane::kStatusTextHeight <= height; ++oy) {
    for (int ox = 0; ox + c.width <= width; ++ox) {
      int hits = 0;
      for (const Point& p : c.dark) hits += dark[(oy + p.y) * width + ox + p.x];
      // Extra pixels can only lower the score, so a place with too few hits cannot win and the
      // costlier count is skipped. With 50 dark pixels, 39 hits are dropped and 40 go on.
      if (hits < static_cast<int>(c.dark.size()) * kMatchNeeded) continue;
      int extra = 0;
      for (int y = 0; y < korvane::kStatusTextHeight; ++y) {
        for (int x = 0; x < c.width; ++x) {
          extra += dark[(oy + y) * width + ox + x] && !mine[y * c.width + x];
        }
      }
      // For 50 dark pixels, 48 hits and 3 extra ones give 45 / 50 = 0.9. Without the deduction a
      // solid dark area would match any text perfectly.
      best = std::max(best, static_cast<double>(hits - extra) / static_cast<double>(c.dark.size()));
    }
  }
  return best;
}

}  // namespace korvane::testing::e2e
