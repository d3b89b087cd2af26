#include "script/ui/script_editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include "script/statement_row_geometry.h"
#include "script/ui/statement_space.h"
#include "script/ui/statement_window.h"
#include "script/ui/work_space_window.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

// The statement list's frame: a black line around it, from (3, 3) to the scroll bar.
constexpr int kListFrameLeft = 3;
constexpr int kListFrameTop = 3;
constexpr int kListFrameRight = 207;
constexpr int kListFrameBottomGap = 2;
// The children's places in the client area of width w and height h: the list at (5, 5),
// 200 x (h - 8); the statement space at (235, 6), (w - 240) x (h - 14).
constexpr int kListX = 5;
constexpr int kListY = 5;
constexpr int kListWidth = 200;
constexpr int kListHeightGap = 8;
constexpr int kSpaceX = 235;
constexpr int kSpaceY = 6;
constexpr int kSpaceWidthGap = 240;
constexpr int kSpaceHeightGap = 14;
// The scroll bar's steps: one statement a line, ten a page.
constexpr int kLineStep = 1;
constexpr int kPageStep = 10;
// The drag picture is centred on the mouse.
constexpr int kDragPictureHalf = row_geometry::kIconSize / 2;

// For an editor made without anyone to ask: every question is cancelled.
class CancelledQuestions final : public UserQuestions {
 public:
  int16_t MessageBox(const std::string&, const std::string&, uint16_t, bool) override {
    return IDCANCEL;
  }
  std::optional<std::string> ChooseFile(const std::string&) override { return std::nullopt; }
};

}  // namespace

// The client area: the list's frame on the workspace colour, the layout on every size change
// and the keys.
class ScriptEditorWindow::Client final : public QWidget {
 public:
  explicit Client(ScriptEditorWindow& editor) : QWidget(&editor), editor_(editor) {
    setObjectName(QStringLiteral("TestWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(kWorkspaceColour));
    const QRect frame(QPoint(kListFrameLeft, kListFrameTop),
                      QPoint(kListFrameRight - 1, height() - kListFrameBottomGap - 1));
    painter.fillRect(frame, Qt::black);
    painter.fillRect(frame.adjusted(1, 1, -1, -1), Qt::white);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    editor_.LayOut();
  }
  void keyPressEvent(QKeyEvent* event) override { editor_.OnKey(event); }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  ScriptEditorWindow& editor_;
};

ScriptEditorWindow::ScriptEditorWindow(QWidget* mainWindow, UserQuestions* questions,
                                       const QuestionsMaker& makeQuestions)
    : QMainWindow(mainWindow), questions_(questions), main_window_(mainWindow) {
  setObjectName(QStringLiteral("ScriptEditorWindow"));
  // A window owned by the main window (a tool window of it: kept above it, minimised and
  // restored with it), with caption and close button, without sizing border, minimise or
  // maximise box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kScriptEditorTitle));
  if (questions_ == nullptr) {
    if (makeQuestions) own_questions_ = makeQuestions(*this);
    if (!own_questions_) own_questions_ = std::make_unique<CancelledQuestions>();
    questions_ = own_questions_.get();
  }

  client_ = new Client(*this);
  setCentralWidget(client_);
  work_space_ = new WorkSpaceWindow(client_, WorkSpaceWindow::Role::Editor);
  editor_ = std::make_unique<ScriptEditor>(work_space_->List(), *questions_);

  scroll_bar_ = new QScrollBar(Qt::Vertical, client_);
  scroll_bar_->setObjectName(QString::number(kScrollBarId));
  scroll_bar_->setGeometry(kScrollBarRect);
  scroll_bar_->setSingleStep(kLineStep);
  scroll_bar_->setPageStep(kPageStep);
  scroll_bar_->setFocusPolicy(Qt::NoFocus);
  scroll_bar_->setRange(0, work_space_->List().ScrollMax());
  connect(scroll_bar_, &QScrollBar::valueChanged, this, &ScriptEditorWindow::OnScrolled);

  space_ = new StatementSpace(client_);
  palette_ = new StatementWindow(space_, *this);

  drag_picture_ = new QLabel(client_);
  drag_picture_->setObjectName(QStringLiteral("DragIcon"));
  drag_picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  drag_picture_->setPixmap(work_space_->Icons().Of(StatementKind::EMPTY));
  drag_picture_->setFixedSize(row_geometry::kIconSize, row_geometry::kIconSize);
  drag_picture_->hide();

  BuildMenu();
  setFixedSize(kSize);
  LayOut();
  client_->setFocus();
}

ScriptEditorWindow::~ScriptEditorWindow() = default;

void ScriptEditorWindow::BuildMenu() {
  QMenu* menu = menuBar()->addMenu(QString::fromUtf8(kScriptMenuTitle));
  for (const ScriptMenuLine& line : kScriptMenuLines) {
    if (line.IsSeparator()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(line.text));
    const ScriptMenuCommand command = line.command;
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    actions_[command] = action;
  }
}

QAction* ScriptEditorWindow::Action(ScriptMenuCommand command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

QWidget* ScriptEditorWindow::ClientArea() const {
  return client_;
}

void ScriptEditorWindow::RunCommand(ScriptMenuCommand command) {
  switch (command) {
    case ScriptMenuCommand::Open:
      if (editor_->Open()) FollowScript();
      break;
    case ScriptMenuCommand::Save:
      editor_->Save();
      setWindowTitle(QString::fromStdString(editor_->Title()));
      break;
    case ScriptMenuCommand::SaveAs:
      editor_->SaveAs();
      setWindowTitle(QString::fromStdString(editor_->Title()));
      break;
    case ScriptMenuCommand::Exit:
      close();
      return;
  }
  client_->setFocus();
}

void ScriptEditorWindow::FollowScript() {
  setWindowTitle(QString::fromStdString(editor_->Title()));
  ListChanged();
}

void ScriptEditorWindow::ListChanged() {
  const WorkSpace& list = work_space_->List();
  {
    const QSignalBlocker quiet(scroll_bar_);
    scroll_bar_->setRange(0, list.ScrollMax());
    scroll_bar_->setValue(list.TopIndex());
  }
  work_space_->Invalidate();
}

void ScriptEditorWindow::LayOut() {
  // The children are made one after the other; the layout waits for the last.
  if (palette_ == nullptr) return;
  const QRect r = client_->rect();
  work_space_->setGeometry(r.left() + kListX, r.top() + kListY, r.left() + kListWidth,
                           r.height() - kListHeightGap);
  space_->setGeometry(r.left() + kSpaceX, r.top() + kSpaceY, r.width() - kSpaceWidthGap,
                      r.height() - kSpaceHeightGap);
  palette_->move(0, 0);
  client_->update();
}

void ScriptEditorWindow::OnKey(QKeyEvent* event) {
  WorkSpace& list = work_space_->List();
  switch (event->key()) {
    case Qt::Key_Delete:
      if (list.DeleteSelected()) ListChanged();
      break;
    case Qt::Key_Insert:
      if (list.InsertEmpty(work_space_->height())) ListChanged();
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      // The scroll bar's own keys: a line, a page, the first and the last statement. Only
      // these go to it: a key it leaves would come back here through its parent.
      QCoreApplication::sendEvent(scroll_bar_, event);
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
}

void ScriptEditorWindow::OnScrolled(int position) {
  if (work_space_->List().SetTopIndex(position)) work_space_->Invalidate();
  client_->setFocus();
}

void ScriptEditorWindow::StartDrag(StatementKind kind, QPoint screenPoint) {
  const QPoint at = client_->mapFromGlobal(screenPoint);
  editor_->StartDrag(kind, at.x(), at.y());
  drag_picture_->setPixmap(work_space_->Icons().Of(kind));
  // Nothing is drawn until the mouse moves.
  drag_picture_->hide();
}

void ScriptEditorWindow::MoveDrag(QPoint screenPoint) {
  if (!editor_->Dragging()) return;
  const QPoint at = client_->mapFromGlobal(screenPoint);
  editor_->MoveDrag(at.x(), at.y());
  drag_picture_->move(at - QPoint(kDragPictureHalf, kDragPictureHalf));
  drag_picture_->raise();
  drag_picture_->show();
}

void ScriptEditorWindow::EndDrag(QPoint screenPoint) {
  if (!editor_->Dragging()) return;
  const QPoint at = work_space_->mapFromGlobal(screenPoint);
  const bool onList = work_space_->rect().contains(at);
  const int index = onList ? work_space_->List().HitTest(at.x(), at.y()) : WorkSpace::kNoStatement;
  if (editor_->EndDrag(index)) work_space_->Invalidate();
  drag_picture_->hide();
}

void ScriptEditorWindow::closeEvent(QCloseEvent* event) {
  if (editor_->Dragging() || !editor_->MayClose()) {
    event->ignore();
    return;
  }
  event->accept();
  if (main_window_ != nullptr) main_window_->activateWindow();
}

}  // namespace korvane
