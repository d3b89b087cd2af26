#include "toolkit/german_translation.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include "support/qt_app.h"

namespace korvane {
namespace {

// The buttons Qt's standard dialogs make for themselves say German words once the catalogue is
// in (scripts/setup.sh installs it).
TEST(GermanTranslationTest, QtsOwnButtonsSpeakGerman) {
  ASSERT_TRUE(InstallGermanTranslation(testing::TestApp()))
      << "qt6-translations-l10n is not installed";
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

}  // namespace
}  // namespace korvane
