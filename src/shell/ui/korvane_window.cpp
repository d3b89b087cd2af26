#include "shell/ui/korvane_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSessionManager>
#include <QShortcut>
#include <algorithm>

#include "directory/directory_file.h"
#include "platform/charset.h"
#include "platform/program_paths.h"
#include "script/script_runner.h"
#include "shell/close_query.h"
#include "shell/main_menu.h"
#include "shell/modem_line.h"
#include "shell/modem_settings.h"
#include "shell/status_text.h"
#include "shell/ui/dialog_user_questions.h"
#include "shell/ui/pictures.h"
#include "shell/ui/status_strip.h"
#include "terminal/session_state.h"
#include "terminal/ui/com_interior.h"
#include "terminal/ui/terminal_scroll_bar.h"
#include "terminal/ui/workspace_colour.h"

namespace korvane {

namespace {

// The colour of the application workspace: the window's background and the colour the
// indicator areas are cleared with.
QColor WorkspaceColour() {
  return QColor::fromRgb(kWorkspaceColour);
}

const QColor kFieldGrey(192, 192, 192);

// The ten indicator icons, in the order they are loaded.
const char* const kIconNames[] = {"ICON_1",  "ICON_2",  "ICON_3",  "MODEM_1",   "MODEM_2",
                                  "MODEM_3", "MODEM_4", "CONNECT", "NOCONNECT", "CONNECTF"};

// Writes nothing: the port before the terminal window exists.
class NoPort final : public PortWriter {
 public:
  int16_t PortWrite(const char*, int16_t) override { return 0; }
};

NoPort& NoPortWriter() {
  static NoPort port;
  return port;
}

QString FromAnsi(std::string_view text) {
  return QString::fromStdString(AnsiToUtf8(text));
}

QRect ToQRect(const LayoutRect& r) {
  return QRect(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
}
QPoint ToQPoint(const LayoutPoint& p) {
  return QPoint(p.x, p.y);
}

}  // namespace

// The client area below the menu bar: it hands its paint, size changes and clicks to the
// window, which draws the strip and the indicators from the session's state.
class KorvaneWindow::Client final : public QWidget {
 public:
  explicit Client(KorvaneWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("KorvaneClient"));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    window_.PaintClient(painter, event->rect());
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    window_.OnClientResized();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) window_.OnClientClicked(event->position().toPoint());
    QWidget::mousePressEvent(event);
  }

 private:
  KorvaneWindow& window_;
};

KorvaneWindow::KorvaneWindow(UserQuestions* questions, Clock* clock)
    : QMainWindow(nullptr),
      questions_(questions),
      clock_(clock != nullptr ? clock : &DefaultClock()) {
  if (questions_ == nullptr) {
    own_questions_ = std::make_unique<DialogUserQuestions>(this);
    questions_ = own_questions_.get();
  }
  setObjectName(QStringLiteral("KorvaneWindow"));
  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(QIcon(LoadPicture(QStringLiteral("APPLICATION"))));

  client_ = new Client(*this);
  setCentralWidget(client_);

  // The menu and the separator picture.
  BuildMenu();
  separator_ = LoadPicture(QStringLiteral("BITMAP_1"), QSize(10, kStripHeight));
  strip_source_ = LoadPicture(QStringLiteral("BITMAP_2"), QSize(64, kStripHeight));

  // The scroll bar (control 100) at its first place until the first size change.
  scroll_bar_ = new TerminalScrollBar(client_);
  scroll_bar_->setObjectName(QStringLiteral("ScrollBar100"));
  scroll_bar_->setGeometry(ToQRect(kInitialScrollBarRect));

  for (const char* name : kIconNames) {
    icons_[QString::fromLatin1(name)] = LoadPicture(QString::fromLatin1(name));
  }

  ApplyInitialMenuState(*this);

  // The modem strings and local echo from the profile.
  const ModemSettings settings = LoadModemSettings(ProfilePath());
  InitString = settings.InitString;
  DialPrefix = settings.DialPrefix;
  Session().LocalEcho = settings.LocalEcho;

  // The phone directory; a missing or unreadable file gives an empty one.
  Directory = LoadDirectory();
  if (!Directory) Directory = std::make_unique<DirectoryCollection>();

  ScriptMonitorWindow = nullptr;

  InstallAccelerators();

  // The desktop session's end asks the same question as the close box.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
      if (!MayClose()) manager.cancel();
    });
  }
}

KorvaneWindow::~KorvaneWindow() {
  SaveAtExit();
  // Then the child windows, while this window's parts they report to still exist: the script
  // monitor, the terminal window (which saves the port parameters and closes the port) and
  // any other window of ours (the script editor, a dialog).
  CloseScriptMonitor();
  delete Terminal;
  Terminal = nullptr;
  QList<QPointer<QWidget>> windows;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) windows.append(child);
  }
  for (const QPointer<QWidget>& window : windows) delete window.data();
}

void KorvaneWindow::SaveAtExit() {
  ModemSettings settings;
  settings.InitString = InitString;
  settings.DialPrefix = DialPrefix;
  settings.LocalEcho = Session().LocalEcho;
  SaveModemSettings(settings, ProfilePath());

  if (Session().ActiveScript != nullptr) EndScript();

  // The phone directory (a file that cannot be created is reported there), then released.
  if (Directory) SaveDirectory(*Directory, *questions_);
  Directory.reset();

  LogFile.Close();

  // The runner goes before the terminal window that offers it lines.
  if (Terminal != nullptr) Terminal->SetScriptStepRunner(nullptr);
  runner_.reset();
}

void KorvaneWindow::EndScript() {
  if (end_script_) {
    end_script_();
  } else if (runner_) {
    runner_->EndScript();
  } else {
    CloseScriptMonitor();
    Session().ActiveScript = nullptr;
    Session().CurrentStatement = nullptr;
  }
}

void KorvaneWindow::BuildMenu() {
  for (const MenuPopup& popup : MainMenuLayout()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
    for (const MenuLine& line : popup.lines) {
      if (line.IsSeparator()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromUtf8(line.text));
      const uint16_t id = line.command;
      action->setData(id);
      connect(action, &QAction::triggered, this, [this, action, id](bool checked) {
        // The command decides the check mark; undo the one Qt set on its own.
        if (action->isCheckable()) action->setChecked(!checked);
        RunCommand(id);
      });
      actions_[id] = action;
    }
  }
}

void KorvaneWindow::InstallAccelerators() {
  // Alt + "a" takes the line off hook, Alt + "h" hangs up, from any window of the program.
  const struct {
    QKeyCombination keys;
    Command command;
  } accelerators[] = {{Qt::ALT | Qt::Key_A, Command::OffHook},
                      {Qt::ALT | Qt::Key_H, Command::HangUp}};
  for (const auto& accelerator : accelerators) {
    auto* shortcut = new QShortcut(QKeySequence(accelerator.keys), this);
    shortcut->setContext(Qt::ApplicationShortcut);
    const uint16_t id = CommandId(accelerator.command);
    connect(shortcut, &QShortcut::activated, this, [this, id] { RunCommand(id); });
  }
}

void KorvaneWindow::SetUp() {
  scroll_bar_->SetRange(0, 1000);
  scroll_bar_->SetPosition(500);

  // The terminal window opens the port as it is made.
  Terminal = new ComInterior(
      client_, scroll_bar_, *this, *questions_, *this, [this] { return &LogFile; }, step_runner_,
      [this] { CloseScriptMonitor(); },
      port_opener_ ? port_opener_ : SerialLink::PortOpener(&OpenComm));
  Terminal->setObjectName(QStringLiteral("ComInterior"));
  Terminal->setGeometry(ToQRect(CurrentLayout().terminal));
  Terminal->show();

  // The script runner works on this window's parts and the terminal's port.
  runner_ = std::make_unique<ScriptRunner>(ScriptRunnerLinks{
      *this, *questions_, Port(), *this, *this, LogFile, LogFileName, Logging, *clock_});
  if (step_runner_ == nullptr) Terminal->SetScriptStepRunner(runner_.get());

  Post(Notice::ShowHook);
  SendInitString(Session(), Port(), InitString);
  ApplyLocalEchoCheck(*this, Session().LocalEcho);
}

PortWriter& KorvaneWindow::Port() {
  if (port_override_ != nullptr) return *port_override_;
  if (Terminal != nullptr) return Terminal->Port();
  return NoPortWriter();
}

void KorvaneWindow::SetScriptStepRunner(ScriptStepRunner* runner) {
  step_runner_ = runner;
  if (Terminal != nullptr) Terminal->SetScriptStepRunner(runner);
}

// --- Notices -----------------------------------------------------------------------------------

void KorvaneWindow::Send(Notice notice, uint16_t wParam, intptr_t lParam) {
  HandleNotice(notice, wParam, lParam);
}

void KorvaneWindow::Post(Notice notice, uint16_t wParam, intptr_t lParam) {
  QMetaObject::invokeMethod(
      this, [this, notice, wParam, lParam] { HandleNotice(notice, wParam, lParam); },
      Qt::QueuedConnection);
}

void KorvaneWindow::HandleNotice(Notice notice, uint16_t wParam, intptr_t lParam) {
  switch (notice) {
    case Notice::ShowHint:
    case Notice::XferInfo:
    case Notice::ShowResult:
      DrawStatusText(notice, wParam, lParam);
      break;
    case Notice::ShowHook:
      DrawHookIndicator();
      break;
    case Notice::ShowStatus:
      DrawModemIndicator();
      break;
    case Notice::DialNumber:
      DialAndRun();
      break;
    case Notice::ScriptKilled:
      ScriptMonitorWindow = nullptr;
      break;
    case Notice::EditorKilled:
      break;
  }
}

void KorvaneWindow::DialAndRun() {
  if (dial_and_run_) {
    dial_and_run_();
  } else if (runner_) {
    runner_->DialAndRun(DialPrefix);
  }
}

// --- Menu --------------------------------------------------------------------------------------

QAction* KorvaneWindow::Action(uint16_t commandId) const {
  const auto it = actions_.find(commandId);
  return it == actions_.end() ? nullptr : it->second;
}

void KorvaneWindow::SetEnabled(uint16_t commandId, bool enabled) {
  if (QAction* action = Action(commandId)) action->setEnabled(enabled);
}

void KorvaneWindow::SetChecked(uint16_t commandId, bool checked) {
  if (QAction* action = Action(commandId)) {
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void KorvaneWindow::SetCommandHandler(uint16_t commandId, std::function<void()> handler) {
  handlers_[commandId] = std::move(handler);
}

void KorvaneWindow::RunCommand(uint16_t commandId) {
  switch (static_cast<Command>(commandId)) {
    case Command::ScriptEditor:
      ScriptEditorCommand();
      return;
    case Command::OffHook:
      OffHookCommand();
      return;
    case Command::HangUp:
      HangUpCommand();
      return;
    case Command::Exit:
      close();
      return;
    default:
      break;
  }
  const auto it = handlers_.find(commandId);
  if (it != handlers_.end() && it->second) it->second();
}

void KorvaneWindow::ScriptEditorCommand() {
  if (!editor_factory_) return;
  QWidget* editor = editor_factory_(*this);
  if (editor == nullptr) return;
  editor->setWindowTitle(QStringLiteral("Skript-Editor"));
  editor->setWindowFlags(editor->windowFlags() | Qt::Window | Qt::WindowSystemMenuHint);
  editor->resize(320, 350);
  editor->show();
  SetEnabled(CommandId(Command::ScriptEditor), false);
}

void KorvaneWindow::OffHookCommand() {
  TakeLineOffHook({Session(), Port(), *this, *this, *clock_, line_escape_, nullptr});
}

void KorvaneWindow::HangUpCommand() {
  HangUpLine({Session(), Port(), *this, *this, *clock_, line_escape_, [this] { EndScript(); }});
}

// --- Script monitor ----------------------------------------------------------------------------

void KorvaneWindow::OpenScriptMonitor(Script& script) {
  CloseScriptMonitor();
  if (!monitor_hooks_.open) return;
  QWidget* monitor = monitor_hooks_.open(*this, script);
  if (monitor == nullptr) return;
  // A window of its own beside the terminal: "Skript" at (350, 100), 220 x 270.
  monitor->setWindowFlags(monitor->windowFlags() | Qt::Window);
  monitor->setWindowTitle(QStringLiteral("Skript"));
  monitor->move(350, 100);
  monitor->resize(220, 270);
  ScriptMonitorWindow = monitor;
  monitor->show();
}

void KorvaneWindow::PointScriptMonitorAt(int16_t topIndex) {
  if (ScriptMonitorWindow && monitor_hooks_.pointAt) {
    monitor_hooks_.pointAt(ScriptMonitorWindow, topIndex);
  }
}

void KorvaneWindow::CloseScriptMonitor() {
  if (ScriptMonitorWindow) {
    // Its destruction announces ScriptKilled.
    delete ScriptMonitorWindow.data();
  }
  ScriptMonitorWindow = nullptr;
}

// --- Ending ------------------------------------------------------------------------------------

bool KorvaneWindow::MayClose() {
  return MayCloseMainWindow(UploadRunning, Session().Connected, *questions_);
}

void KorvaneWindow::CloseWithoutQuery() {
  closing_without_query_ = true;
  close();
}

void KorvaneWindow::closeEvent(QCloseEvent* event) {
  // A signal may ask for the end while the query's message box is open; it wins then.
  bool agreed = closing_without_query_;
  if (!agreed) agreed = MayClose() || closing_without_query_;
  if (agreed) {
    event->accept();
    emit Closed();
  } else {
    event->ignore();
  }
}

void KorvaneWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    UploadRunning = false;
    CancelRequested = true;
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// --- Layout and drawing ------------------------------------------------------------------------

QWidget* KorvaneWindow::ClientArea() const {
  return client_;
}

MainLayout KorvaneWindow::CurrentLayout() const {
  return ComputeMainLayout(client_->width(), client_->height());
}

void KorvaneWindow::OnClientResized() {
  const MainLayout layout = CurrentLayout();
  client_->update();
  strip_ = BuildStripPicture(strip_source_, client_->width());
  if (Terminal != nullptr && QApplication::focusWidget() == scroll_bar_) Terminal->setFocus();
  scroll_bar_->setGeometry(ToQRect(layout.scrollBar));
  if (Terminal != nullptr) {
    Terminal->FollowNewestLines();
    Terminal->setGeometry(ToQRect(layout.terminal));
  }
  Send(Notice::ShowHook);
  Send(Notice::ShowStatus);
  Send(Notice::ShowHint);
}

void KorvaneWindow::OnClientClicked(const QPoint& at) {
  if (!CurrentLayout().hookArea.Contains(at.x(), at.y())) return;
  // Run directly, not through the menu: this works while item 5 is greyed.
  RunCommand(CommandId(Session().OffHook ? Command::HangUp : Command::OffHook));
}

int KorvaneWindow::MeasureAnsi(std::string_view text) const {
  return QFontMetrics(client_->font()).horizontalAdvance(FromAnsi(text));
}

void KorvaneWindow::DrawStatusText(Notice cause, uint16_t wParam, intptr_t lParam) {
  const MainLayout layout = CurrentLayout();
  const TextMeasure measure = [this](std::string_view text) { return MeasureAnsi(text); };
  const SessionState& session = Session();
  shown_texts_ = {};
  if (layout.captureFieldShown) {
    shown_texts_.capture = FromAnsi(CaptureFieldText(Logging, LogFileName, measure));
  }
  if (layout.scriptFieldShown) shown_texts_.script = FromAnsi(ScriptFieldText(session, measure));
  if (layout.statusFieldShown) {
    shown_texts_.status = FromAnsi(StatusFieldText(session, cause, wParam, lParam));
  }
  client_->update(ToQRect(layout.strip));
}

void KorvaneWindow::DrawHookIndicator() {
  client_->update(ToQRect(CurrentLayout().hookArea));
}

void KorvaneWindow::DrawModemIndicator() {
  const MainLayout layout = CurrentLayout();
  SessionState& session = Session();
  if (session.PortOpened && session.Connected && session.ConnectFresh) {
    // The connection flash, drawn at once: four times the flash picture for just over
    // 100 ms, then the connection picture again.
    session.ConnectFresh = false;
    const QRect area = ToQRect(layout.connectionArea);
    for (int i = 0; i < 4; ++i) {
      flash_showing_ = true;
      client_->repaint(area);
      WaitMilliseconds(*clock_, 100);
      flash_showing_ = false;
      client_->repaint(area);
    }
  }
  client_->update(ToQRect(layout.connectionArea));
  client_->update(ToQRect(layout.modemArea));
  client_->update(QRect(layout.modemUpperIcon.x, layout.modemUpperIcon.y, kIconSize,
                        layout.modemLowerIcon.y + kIconSize - layout.modemUpperIcon.y));
}

std::vector<KorvaneWindow::IconPlacement> KorvaneWindow::IndicatorIcons() const {
  const MainLayout layout = CurrentLayout();
  const SessionState& session = Session();
  std::vector<IconPlacement> icons;
  if (session.OffHook) {
    icons.push_back({QStringLiteral("ICON_3"), ToQPoint(layout.hookUpperIcon)});
    icons.push_back({QStringLiteral("ICON_2"), ToQPoint(layout.hookLowerIcon)});
  } else {
    icons.push_back({QStringLiteral("ICON_1"), ToQPoint(layout.hookLowerIcon)});
  }
  if (session.PortOpened) {
    QString connection = QStringLiteral("NOCONNECT");
    if (session.Connected) {
      connection = flash_showing_ ? QStringLiteral("CONNECTF") : QStringLiteral("CONNECT");
    }
    icons.push_back({connection, ToQPoint(layout.connectionIcon)});
    icons.push_back({QStringLiteral("MODEM_1"), ToQPoint(layout.modemUpperIcon)});
    icons.push_back({QStringLiteral("MODEM_4"), ToQPoint(layout.modemLowerIcon)});
  }
  return icons;
}

void KorvaneWindow::PaintClient(QPainter& painter, const QRect& area) {
  const MainLayout layout = CurrentLayout();
  painter.fillRect(area, WorkspaceColour());

  // The strip and its separators.
  painter.drawPixmap(layout.strip.x, layout.strip.y, strip_);
  if (layout.firstSeparatorShown) painter.drawPixmap(ToQPoint(layout.firstSeparator), separator_);
  if (layout.secondSeparatorShown) {
    painter.drawPixmap(ToQPoint(layout.secondSeparator), separator_);
  }

  // The text fields: black on a grey box exactly as wide as the text.
  painter.setFont(client_->font());
  const QFontMetrics metrics(client_->font());
  const auto drawField = [&](const QString& text, const LayoutPoint& at) {
    const int width = metrics.horizontalAdvance(text);
    if (width <= 1) return;
    const QRect box(at.x, at.y, width, kStatusTextHeight);
    painter.fillRect(box, kFieldGrey);
    painter.setPen(Qt::black);
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
  };
  drawField(shown_texts_.capture, layout.captureField);
  drawField(shown_texts_.script, layout.scriptField);
  drawField(shown_texts_.status, layout.statusField);

  // The indicators.
  for (const IconPlacement& icon : IndicatorIcons()) {
    const auto it = icons_.find(icon.name);
    if (it != icons_.end()) painter.drawPixmap(icon.at, it->second);
  }
}

}  // namespace korvane
