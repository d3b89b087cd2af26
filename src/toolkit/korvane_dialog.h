// The base of the program's dialogs: a fixed-size modal dialog in the dialog face, without
// minimise or maximise buttons, whose controls are placed from its table in dialog units (of
// that face), each named by its control id. Return answers with the default
// button (OK), Escape cancels, the mnemonics of the labels move the focus to their controls and
// Tab walks the controls in the order they were placed, which is the table's order. A dialog
// opens at its stated place relative to the main window's client area, kept on the screen.
#pragma once

#include <QDialog>
#include <QString>

#include "toolkit/dialog_buttons.h"
#include "toolkit/dialog_units.h"
#include "toolkit/sans_serif_font.h"

namespace korvane {

// The window flags of every modal dialog of the program: caption, system menu and close
// button, no minimise or maximise button.
inline constexpr Qt::WindowFlags kModalDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

class KorvaneDialog : public QDialog {
 public:
  // A dialog of width x height dialog units with the caption.
  KorvaneDialog(const QString& caption, int width, int height, QWidget* parent);

  const DialogUnits& Units() const { return units_; }

  // Puts a control at its table row and, when it has an id, names it so (object name "101").
  template <class Widget>
  Widget* Place(Widget* widget, int x, int y, int width, int height, int id = 0) {
    widget->setGeometry(units_.Rect(x, y, width, height));
    if (id != 0) widget->setObjectName(QString::number(id));
    return widget;
  }

  // The standard OK button (id 1, the default: Return presses it) and Cancel button (id 2), at
  // their table places, as wide as their texts need where a place is narrower.
  OkButton* AddOkButton(int x, int y, int width, int height);
  CancelButton* AddCancelButton(int x, int y, int width, int height);

  // Moves the dialog to (x, y) dialog units from the top-left corner of `area` (the main
  // window's client area; the screen when there is none), so that it lies on the screen.
  void MoveTo(const QWidget* area, int x, int y);

 private:
  template <class Button>
  Button* PlaceMarkedButton(Button* button, int x, int y, int width, int height, int id);

  DialogUnits units_;
};

}  // namespace korvane
