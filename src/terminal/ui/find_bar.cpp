/*
 * Runs a search strip laid over its parent: typing, buttons and Enter all end in Find, which hands
 * the text to the caller's finder and turns the answer into the note. Place sizes and positions
 * the bar by hand, so it has to run again when the note comes or goes or the parent's width
 * changes. The bar stays hidden until Open.
 */
#include "terminal/ui/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "toolkit/sans_serif_font.h"

namespace korvane {

namespace {
// Room for a word or two to look for, and the bar's margins from the terminal's corner.
constexpr int kEditCharacters = 18;
constexpr int kMargin = 4;
}  // namespace

FindBar::FindBar(QWidget* parent, Finder find, std::function<void()> closed)
    : QWidget(parent),
      find_(std::move(find)),
      closed_(std::move(closed)),
      edit_(new QLineEdit(this)),
      older_(new QPushButton(QString::fromUtf8("Zurück"), this)),
      newer_(new QPushButton(QString::fromUtf8("Weiter"), this)),
      note_(new QLabel(QString::fromUtf8("Nicht gefunden"), this)) {
  setObjectName(QStringLiteral("FindBar"));
  setFont(DialogFont());
  setAutoFillBackground(true);
  setCursor(Qt::ArrowCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  auto* label = new QLabel(QString::fromUtf8("Suchen:"), this);
  label->setBuddy(edit_);
  layout->addWidget(label);
  edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * kEditCharacters);
  layout->addWidget(edit_);
  layout->addWidget(older_);
  layout->addWidget(newer_);
  layout->addWidget(note_);
  note_->hide();
  for (QPushButton* button : {older_, newer_}) {
    button->setAutoDefault(false);
    // Without focus on the buttons, a click leaves the keyboard in the edit, so typing and Enter
    // go on working.
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(edit_, &QLineEdit::textEdited, this, [this] { Find(SearchDirection::Older, false); });
  connect(older_, &QPushButton::clicked, this, [this] { Find(SearchDirection::Older, true); });
  connect(newer_, &QPushButton::clicked, this, [this] { Find(SearchDirection::Newer, true); });
  hide();
}

void FindBar::Open() {
  note_->hide();
  Place();
  show();
  raise();
  edit_->setFocus(Qt::ShortcutFocusReason);
  edit_->selectAll();
}

void FindBar::Close() {
  // Closing a hidden bar must not run the handler again.
  if (isHidden()) return;
  hide();
  if (closed_) closed_();
}

void FindBar::Place() {
  adjustSize();
  // A parent 800 wide and a bar 300 wide give x = 500; a parent narrower than the bar gives 0,
  // which keeps the bar's left end in view.
  if (parentWidget() != nullptr) move(std::max(0, parentWidget()->width() - width()), 0);
}

void FindBar::Find(SearchDirection direction, bool again) {
  const bool found = find_ && find_(edit_->text().toStdString(), direction, again);
  const bool tell = !found && !edit_->text().isEmpty();
  // True just when the note has to change, since tell then equals its hidden state; the bar needs
  // a new size and place only in that case.
  if (tell == note_->isHidden()) {
    note_->setVisible(tell);
    Place();
  }
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      Close();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Find(event->modifiers() & Qt::ShiftModifier ? SearchDirection::Newer : SearchDirection::Older,
           true);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace korvane
