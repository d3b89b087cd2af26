// Whether a dialog's control stands at the place its table gives it: exactly; or, for the OK
// and Cancel buttons, which grow about their place where their mark and text need more room,
// at its centre and height and at least as wide.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <cstdlib>

#include "toolkit/dialog_buttons.h"

namespace korvane::testing {

inline void ExpectAtTablePlace(const QWidget& control, const QRect& place) {
  const std::string name = control.objectName().toStdString();
  if (dynamic_cast<const MarkedButton*>(&control) == nullptr) {
    EXPECT_EQ(control.geometry(), place) << name;
    return;
  }
  EXPECT_LE(std::abs(control.geometry().center().x() - place.center().x()), 1) << name;
  EXPECT_EQ(control.y(), place.y()) << name;
  EXPECT_EQ(control.height(), place.height()) << name;
  EXPECT_GE(control.width(), place.width()) << name;
}

}  // namespace korvane::testing
