#include "shell/ui/startup.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "platform/message_pump.h"
#include "shell/ui/transfer_library.h"
#include "support/manual_clock.h"
#include "support/qt_app.h"

namespace korvane {
namespace {

TEST(StartupPictureTest, ShownAtItsPlaceWithoutInputForMoreThanASecond) {
  testing::TestApp();
  testing::ManualClock clock(0xFFFFFF00u, 1);  // the wait also holds across the counter's wrap
  const uint32_t start = clock.Now();
  std::unique_ptr<QWidget> picture = ShowStartupPicture(clock);
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(clock.Now() - start, 1000u);
  EXPECT_LE(clock.Now() - start, 1100u);  // the first reading past the limit ends it
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(picture->pos(), QPoint(200, 100));
  EXPECT_EQ(picture->size(), QSize(215, 219));
  EXPECT_TRUE(picture->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  // A message during the start must be able to come above it.
  EXPECT_FALSE(picture->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(StartupTest, TheTransferLibraryLoadsAndThePumpHandlesPendingEvents) {
  testing::TestApp();
  TransferLibrary library;
  EXPECT_TRUE(library.Loaded());

  const MessagePumpHook previous = SetMessagePumpHook(&PumpQtEventsOnce);
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  PumpPendingMessages();
  EXPECT_TRUE(ran);
  SetMessagePumpHook(previous);
}

}  // namespace
}  // namespace korvane
