/*
 * Lays out the About box once, in its constructor; nothing in it changes afterwards except through
 * the label that Credits() hands out.
 */
#include "shell/ui/about_dialog.h"

#include "pictures.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {
constexpr QSize kPictureSize(215, 219);
}  // namespace

QString AboutCredits() {
  // The pieces join at compile time, so KORVANE_VERSION has to be a string literal.
  return QString::fromUtf8("Korvane " KORVANE_VERSION
                           "\nDatenfernübertragung mit Skripten und XModem/CRC");
}

AboutDialog::AboutDialog(QWidget* parent)
    : KorvaneDialog(QString::fromUtf8("Info über Korvane"), 138, 216, parent) {
  setObjectName(QStringLiteral("ABOUTDLG"));
  Place(new ShadeFrame(this), 5, 2, 129, 142, 102);
  auto* picture =
      Place(new PictureButton(this, pictures::Load("1234", kPictureSize)), 8, 5, 124, 138, 234);
  // Keeps Tab and mouse clicks from moving the keyboard focus to the picture.
  picture->setFocusPolicy(Qt::NoFocus);
  Place(new ShadeFrame(this), 5, 147, 129, 31);
  credits_ = Place(new QLabel(AboutCredits(), this), 20, 150, 112, 26, 101);
  credits_->setWordWrap(true);
  credits_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 183, 138, 2, 104);
  // OK takes the focus last, once it exists.
  AddOkButton(51, 188, 36, 25)->setFocus();
}

}  // namespace korvane
