// The directory dialog's list of lines (control 140): unsorted, one line selected at a time,
// in the fixed-pitch font so that the columns line up. The Insert key asks for a new line and
// the Delete key for deleting the selected one; every key then also gets the list's own
// handling.
#pragma once

#include <QListWidget>
#include <functional>

namespace korvane {

class DirectoryListBox final : public QListWidget {
 public:
  struct Keys {
    std::function<void()> insert;  // the Insert key
    std::function<void()> remove;  // the Delete key
  };

  DirectoryListBox(QWidget* parent, Keys keys);

  // The selected line's index, or -1 when no line is selected.
  int SelectedIndex() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Keys keys_;
};

}  // namespace korvane
