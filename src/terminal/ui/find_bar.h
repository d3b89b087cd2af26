// The terminal window's find bar (Ctrl+Shift+F): a small strip at the top right of the terminal
// with the text to look for, "Zurück" (to older text) and "Weiter" (to newer text), and a note
// when nothing was found. Typing looks from the newest text back; Enter looks further back,
// Shift+Enter forward, Escape closes the bar and gives the terminal the keyboard again. What a
// search finds is the terminal window's business: the bar only says what to look for.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "terminal/text_search.h"

namespace korvane {

class FindBar final : public QWidget {
 public:
  // `find` looks for the text (UTF-8): afresh from the newest text (`again` false), or on from
  // the last match in `direction`; it answers whether anything was found.
  using Finder =
      std::function<bool(const std::string& text, SearchDirection direction, bool again)>;

  FindBar(QWidget* parent, Finder find, std::function<void()> closed);

  // Shows the bar at the top right of its parent, the text selected for typing over.
  void Open();
  // Hides it; the closed handler runs.
  void Close();
  // Back to its place after the parent's size changed.
  void Place();

  QLineEdit& Edit() { return *edit_; }
  // Whether the last search found nothing.
  bool NothingFound() const { return !note_->isHidden(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Find(SearchDirection direction, bool again);

  Finder find_;
  std::function<void()> closed_;
  QLineEdit* edit_;
  QPushButton* older_;
  QPushButton* newer_;
  QLabel* note_;
};

}  // namespace korvane
