/*
 * A list widget that turns two keys into callbacks given by its owner and reports the selection as
 * a row number. It changes no lines itself; the callbacks do that.
 */
#include "directory/ui/directory_list_box.h"

#include <QKeyEvent>

#include "toolkit/fixed_pitch_font.h"

namespace korvane {

DirectoryListBox::DirectoryListBox(QWidget* parent, Keys keys)
    : QListWidget(parent), keys_(std::move(keys)) {
  setFont(FixedPitchFont());
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows must stay in insertion order, since the owner uses the row number as an index into its
  // own lines.
  setSortingEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUniformItemSizes(true);
}

int DirectoryListBox::SelectedIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
  // An empty callback is skipped, as calling an empty std::function would throw.
  if (event->key() == Qt::Key_Insert && keys_.insert) {
    keys_.insert();
  } else if (event->key() == Qt::Key_Delete && keys_.remove) {
    keys_.remove();
  }
  // Reached after a callback too, so the base class sees the list as the callback left it.
  QListWidget::keyPressEvent(event);
}

}  // namespace korvane
