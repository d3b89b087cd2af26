// The modem lines above the indicator column, offscreen, on a scripted port.

#include "shell/ui/modem_lines_indicator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "platform/comm.h"
#include "support/qt_app.h"
#include "support/scripted_comm_device.h"

namespace korvane {
namespace {

using testing::ScriptedCommDevice;

// Dark pixels of the indicator as it draws itself now.
int DarkPixels(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 64) ++dark;
  return dark;
}

TEST(ModemLinesIndicatorTest, ShowsTheLinesOfAPortThatHasThemAndFollowsThem) {
  testing::TestApp();
  auto script = std::make_shared<ScriptedCommDevice::Script>();
  script->modemLines = MS_CTS_ON | MS_DSR_ON;
  SessionState session;
  session.CommId = ScriptedCommDevice::Attach(script);
  ASSERT_GE(session.CommId, 0);
  session.PortOpened = true;

  ModemLinesIndicator indicator(session, nullptr);
  indicator.Place(ComputeMainLayout(640, 480));
  EXPECT_EQ(indicator.size(), QSize(35, 56));
  EXPECT_TRUE(indicator.Lines().empty()) << "nothing read before the first look";
  indicator.Refresh();
  EXPECT_EQ(indicator.Lines(),
            (std::vector<ModemLine>{{"CD", false}, {"DSR", true}, {"CTS", true}, {"RI", false}}));
  const int twoLit = DarkPixels(indicator);
  EXPECT_GT(twoLit, 0);

  script->modemLines = MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON | MS_RING_ON;
  indicator.Refresh();
  EXPECT_GT(DarkPixels(indicator), twoLit) << "more lines on, more drawn in black";

  // A port out of use, and a device without lines, show nothing.
  session.PortFailed = true;
  indicator.Refresh();
  EXPECT_TRUE(indicator.Lines().empty());
  EXPECT_EQ(DarkPixels(indicator), 0);
  session.PortFailed = false;
  script->modemLines.reset();
  indicator.Refresh();
  EXPECT_TRUE(indicator.Lines().empty());
  CloseComm(session.CommId);
}

}  // namespace
}  // namespace korvane
