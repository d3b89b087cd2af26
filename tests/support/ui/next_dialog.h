// Answers the next modal dialog of a UI test as soon as it is shown: `answer` gets it, then it
// is closed with OK (accept) unless the answer closed it already. A dialog that never comes
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace korvane::testing {

inline void AnswerNextDialog(std::function<void(QDialog&)> answer) {
  QTimer::singleShot(0, [answer = std::move(answer)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no dialog came";
    answer(*dialog);
    if (dialog->isVisible()) dialog->accept();
  });
}

}  // namespace korvane::testing
