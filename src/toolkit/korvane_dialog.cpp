/*
 * Turns a dialog table's numbers into pixels and ties the OK and Cancel buttons to the dialog's
 * result. The constructor settles units, font and size, on which the placing of buttons and MoveTo
 * then rely.
 */
#include "toolkit/korvane_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace korvane {

namespace {
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
}  // namespace

KorvaneDialog::KorvaneDialog(const QString& caption, int width, int height, QWidget* parent)
    : QDialog(parent, kModalDialogFlags), units_(DialogFont()) {
  // The controls inherit this font, the same one the units were measured in.
  setFont(DialogFont());
  setWindowTitle(caption);
  setModal(true);
  setFixedSize(units_.Size(width, height));
}

template <class Button>
Button* KorvaneDialog::PlaceMarkedButton(Button* button, int x, int y, int width, int height,
                                         int id) {
  // The dialog is the button's parent, so its size must be set before a place can be kept inside
  // it.
  button->setGeometry(button->FittedPlace(units_.Rect(x, y, width, height)));
  button->setObjectName(QString::number(id));
  return button;
}

OkButton* KorvaneDialog::AddOkButton(int x, int y, int width, int height) {
  auto* ok = PlaceMarkedButton(new OkButton(this), x, y, width, height, kOkId);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  return ok;
}

CancelButton* KorvaneDialog::AddCancelButton(int x, int y, int width, int height) {
  auto* cancel = PlaceMarkedButton(new CancelButton(this), x, y, width, height, kCancelId);
  // An auto-default button becomes the default while it has the focus, and Return would then
  // cancel.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return cancel;
}

void KorvaneDialog::MoveTo(const QWidget* area, int x, int y) {
  QPoint at = units_.Point(x, y);
  if (area != nullptr) at = area->mapToGlobal(at);
  QScreen* screen = area != nullptr ? area->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect free = screen->availableGeometry();
    // QRect's right() is the last pixel inside, hence the + 1: on a screen 0 to 1919, a dialog 400
    // wide starts at 1520 at most. The max keeps the clamp's bounds in order when the dialog is
    // wider than the screen, whose left edge then wins.
    at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width() + 1)));
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height() + 1)));
  }
  move(at);
}

}  // namespace korvane
