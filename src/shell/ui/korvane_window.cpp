#include "shell/ui/korvane_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSessionManager>
#include <QShortcut>
#include <algorithm>
#include <utility>
#include <variant>

#include "pictures.h"
#include "script/script_runner.h"
#include "session/menu_state.h"
#include "shell/close_query.h"
#include "shell/commands/capture_commands.h"
#include "shell/main_menu.h"
#include "shell/transfer_settings.h"
#include "shell/ui/dialog_user_questions.h"
#include "shell/ui/indicator_column.h"
#include "shell/ui/sending_job_keys.h"
#include "shell/ui/status_strip.h"
#include "terminal/serial_link.h"
#include "terminal/terminal_session.h"
#include "terminal/ui/com_interior.h"
#include "terminal/ui/terminal_scroll_bar.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

// The scroll bar's range and position after the set-up.
constexpr int kScrollSetUpMax = 1000;
constexpr int kScrollSetUpPosition = 500;

QRect ToQRect(const LayoutRect& r) {
  return QRect(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
}

}  // namespace

// The client area below the menu bar: the workspace colour behind the children, and the size
// changes that lay them out.
class KorvaneWindow::Client final : public QWidget {
 public:
  explicit Client(KorvaneWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("KorvaneClient"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).fillRect(event->rect(), QColor(kWorkspaceColour));
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    window_.OnClientResized();
  }

 private:
  KorvaneWindow& window_;
};

KorvaneWindow::KorvaneWindow(Links links)
    : QMainWindow(nullptr),
      session_(links.session),
      clock_(links.clock),
      files_(std::move(links.files)),
      opener_(std::move(links.opener)),
      run_(std::move(links.run)),
      transfer_(std::move(links.transfer)),
      batch_transfer_(std::move(links.batchTransfer)),
      questions_(links.questions),
      monitor_(*this, std::move(links.monitor)),
      editor_command_(*this, menu_state_, std::move(links.editor)) {
  if (questions_ == nullptr) {
    own_questions_ = std::make_unique<DialogUserQuestions>(this, files_.programDirectory);
    questions_ = own_questions_.get();
  }
  setObjectName(QStringLiteral("KorvaneWindow"));
  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(QIcon(pictures::Load("APPLICATION")));

  client_ = new Client(*this);
  setCentralWidget(client_);
  BuildMenu();

  // The scroll bar (control 100) at its first place until the first size change.
  scroll_bar_ = new TerminalScrollBar(client_);
  scroll_bar_->setGeometry(ToQRect(kInitialScrollBarRect));
  strip_ = new StatusStrip(session_, state_.Capture, client_);
  indicators_ = new IndicatorColumn(
      session_, clock_, [this] { OnHookClicked(); }, client_);
  modem_lines_ = new ModemLinesIndicator(session_, client_);

  menu_state_.ShowInitial();
  LoadMainWindowState(files_, session_, *questions_, state_);

  commands_.Add(Command::Exit, [this] { close(); });
  editor_command_.Register(commands_);
  capture_commands_ = std::make_unique<CaptureCommands>(
      CaptureCommandLinks{session_, state_.Capture, menu_state_, *this, *questions_});
  capture_commands_->Register(commands_);
  about_ = std::make_unique<AboutCommand>(*this, *client_);
  about_->Register(commands_);
  directory_command_ = std::make_unique<DirectoryCommand>(
      DirectoryCommand::Links{*this, *client_, state_, session_, *this, *questions_});
  directory_command_->Register(commands_);
  InstallAccelerators();

  // The desktop session's end asks the same question as the close box.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
      if (!MayClose()) manager.cancel();
    });
  }
}

KorvaneWindow::~KorvaneWindow() {
  SaveMainWindowState(state_, session_, *questions_, files_, [this] { EndScript(); });
  // The runner goes before the terminal window that offers it lines.
  if (terminal_ != nullptr) terminal_->Session().SetScriptStepRunner(nullptr);
  port_settings_.reset();
  transfer_commands_.reset();
  batch_transfer_commands_.reset();
  text_upload_.reset();
  typing_queue_.reset();
  line_dialogs_.reset();
  line_commands_.reset();
  runner_.reset();
  // Then the child windows, while this window's parts they report to still exist: the script
  // monitor, the terminal window (which saves the port parameters and closes the port) and
  // any other window of ours (the script editor, a dialog).
  monitor_.CloseScriptMonitor();
  delete terminal_;
  terminal_ = nullptr;
  QList<QPointer<QWidget>> windows;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) windows.append(child);
  }
  for (const QPointer<QWidget>& window : windows) delete window.data();
}

void KorvaneWindow::EndScript() {
  if (runner_) runner_->EndScript();
}

void KorvaneWindow::BuildMenu() {
  for (const MenuPopup& popup : MainMenuLayout()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
    connect(menu, &QMenu::aboutToShow, this, [this] { ShowLineUse(); });
    for (const MenuLine& line : popup.lines) {
      if (line.IsSeparator()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromUtf8(line.text));
      const uint16_t id = CommandId(line.command);
      connect(action, &QAction::triggered, this, [this, command = line.command, id] {
        // The command decides the check mark; the one Qt set on its own goes.
        menu_state_.ShowAgain(command);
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
  scroll_bar_->SetRange(0, kScrollSetUpMax);
  scroll_bar_->SetPosition(kScrollSetUpPosition);

  // The terminal window opens the port as it is made.
  terminal_ = new ComInterior(
      client_, scroll_bar_,
      {session_, *this, *questions_, menu_state_, state_.Capture.LogFile,
       [this] { StopCaptureAfterWriteFailure(state_.Capture, menu_state_, *this, *questions_); },
       monitor_, clock_, files_.programDirectory, opener_, files_.profile, run_});
  terminal_->setGeometry(ToQRect(CurrentLayout().terminal));
  terminal_->show();

  // The script runner and the line commands work on the terminal's port.
  TerminalSession& terminal = terminal_->Session();
  runner_ = std::make_unique<ScriptRunner>(
      ScriptRunnerLinks{session_, *this, *questions_, terminal.Port(), menu_state_, monitor_,
                        state_.Capture, clock_, files_.programDirectory});
  terminal.SetScriptStepRunner(runner_.get());
  line_commands_ = std::make_unique<LineCommands>(LineCommandLinks{
      session_, state_, terminal.Port(), *this, menu_state_, clock_, [this] { EndScript(); }});
  line_commands_->Register(commands_);
  line_signals_ =
      std::make_unique<LineSignalCommands>(LineSignalLinks{session_, state_, menu_state_, clock_});
  line_signals_->Register(commands_);
  line_dialogs_ = std::make_unique<LineDialogCommands>(*this, *client_, state_, *line_commands_);
  line_dialogs_->Register(commands_);
  port_settings_ = std::make_unique<PortSettingsCommand>(
      *this, *client_, terminal.Link(), PortSettingsLinks{session_, menu_state_, *this});
  port_settings_->Register(commands_);

  // The sending jobs: the text upload types into the terminal window, the transfers use its
  // port; keys typed into the terminal window meanwhile are watched.
  typing_queue_ = std::make_unique<TerminalTypingQueue>(*terminal_);
  text_upload_ = std::make_unique<TextUpload>(
      TextUploadLinks{session_, state_, menu_state_, *questions_, *typing_queue_, clock_});
  text_upload_->Register(commands_);
  transfer_commands_ = std::make_unique<TransferCommands>(
      TransferCommandLinks{session_, state_, menu_state_, *this, *questions_,
                           [this] { terminal_->setFocus(); }, transfer_});
  transfer_commands_->Register(commands_);
  const TransferSettings transferSettings =
      LoadTransferSettings(files_.profile, files_.programDirectory);
  batch_transfer_commands_ = std::make_unique<BatchTransferCommands>(BatchTransferLinks{
      session_, state_, menu_state_, *this, *questions_, clock_, [this] { terminal_->setFocus(); },
      transferSettings, batch_transfer_, LineCarriesBinary});
  batch_transfer_commands_->Register(commands_);
  // A ZMODEM sender's start in the terminal runs "ZM&odem empfangen" as the menu does (which
  // does nothing while a sending job runs or a dial waits).
  terminal.ZmodemStart().SetEnabled(transferSettings.zmodemAutoStart);
  terminal_->SetZmodemStart([this] { commands_.Run(Command::ZmodemReceive); });
  new SendingJobKeys(*terminal_, session_, state_);

  // The terminal's display, ANSI or lines, as the profile said; the item switches it.
  commands_.Add(Command::AnsiDisplay, [this] {
    state_.AnsiDisplay = !state_.AnsiDisplay;
    terminal_->SetAnsiDisplay(state_.AnsiDisplay);
    menu_state_.SetAnsiDisplay(state_.AnsiDisplay);
  });
  terminal_->SetAnsiGrid(state_.AnsiScreenGrid);
  terminal_->SetAnsiDisplay(state_.AnsiDisplay);
  menu_state_.SetAnsiDisplay(state_.AnsiDisplay);
  // The line's character set, CP437 or UTF-8, as the profile said; the item switches it.
  const auto showCharset = [this] {
    terminal_->SetLineCharset(state_.Display.Utf8 ? LineCharset::Utf8 : LineCharset::Oem);
    menu_state_.SetUtf8(state_.Display.Utf8);
  };
  commands_.Add(Command::Utf8, [this, showCharset] {
    state_.Display.Utf8 = !state_.Display.Utf8;
    showCharset();
  });
  showCharset();
  // "&Rückblick speichern...": the text of the display shown.
  scrollback_save_ = std::make_unique<ScrollbackSave>(
      ScrollbackSaveLinks{*questions_, [this] { return terminal_->ShownText(); }});
  scrollback_save_->Register(commands_);
  // The terminal's font: the profile's, or the system's fixed font; "Schri&ft..." chooses.
  font_command_ = std::make_unique<TerminalFontCommand>(*this, *terminal_, state_.Display);
  font_command_->Register(commands_);
  font_command_->ApplyStored();
  // Each captured line with its time, when the profile asks for it.
  terminal.SetCaptureTimeStamps(state_.Display.CaptureTimestamps);

  Post(ShowHook{});
  SendInitString(session_, terminal.Port(), state_.InitString);
  menu_state_.SetLocalEcho(session_.LocalEcho);
  modem_lines_->FollowPort();
}

// --- Notices -----------------------------------------------------------------------------------

void KorvaneWindow::Send(const Notice& notice) {
  HandleNotice(notice);
}

void KorvaneWindow::Post(Notice notice) {
  QMetaObject::invokeMethod(
      this, [this, notice = std::move(notice)] { HandleNotice(notice); }, Qt::QueuedConnection);
}

// What the main window does with each notice.
struct KorvaneWindow::NoticeHandler {
  KorvaneWindow& window;
  const Notice& notice;  // the whole notice, for the status strip's fields

  void operator()(const ShowHint&) const { window.strip_->ShowTexts(notice); }
  void operator()(const XferInfo&) const { window.strip_->ShowTexts(notice); }
  void operator()(const ShowResult&) const { window.strip_->ShowTexts(notice); }
  void operator()(const ShowHook&) const { window.indicators_->ShowHook(); }
  void operator()(const ShowStatus&) const {
    window.indicators_->ShowModem();
    if (window.line_signals_) window.line_signals_->FollowPort();
  }
  void operator()(const DialNumber&) const {
    // A dial from the directory waits for the event loop; a sending job that has the line
    // by then keeps it away, and the request goes.
    if (KeptAway(Command::Dial, CurrentLineUse(window.state_, window.session_))) {
      window.session_.NumberToDial.clear();
      window.session_.ScriptToRun.clear();
    } else if (window.runner_) {
      window.runner_->DialAndRun(window.state_.DialPrefix);
    }
  }
  void operator()(const ScriptKilled&) const { window.monitor_.Forget(); }
  void operator()(const EditorKilled&) const {}
  void operator()(const XferText&) const { window.strip_->ShowTexts(notice); }
};

void KorvaneWindow::HandleNotice(const Notice& notice) {
  std::visit(NoticeHandler{*this, notice}, notice);
  // A dial may have started: the terminal's poll takes up its ticks.
  FollowSessionState();
}

// --- Menu and commands -------------------------------------------------------------------------

QAction* KorvaneWindow::Action(Command command) const {
  const auto it = actions_.find(CommandId(command));
  return it == actions_.end() ? nullptr : it->second;
}

void KorvaneWindow::ActionItems::SetEnabled(Command command, bool enabled) {
  if (QAction* action = window_.Action(command)) action->setEnabled(enabled);
}

void KorvaneWindow::ActionItems::SetChecked(Command command, bool checked) {
  if (QAction* action = window_.Action(command)) {
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void KorvaneWindow::ShowLineUse() {
  menu_state_.SetLineUse(CurrentLineUse(state_, session_));
}

void KorvaneWindow::RunCommand(uint16_t commandId) {
  commands_.Run(commandId);
  // A command may have started what counts ticks (a dial): the terminal's poll follows.
  FollowSessionState();
}

void KorvaneWindow::OnHookClicked() {
  // Run directly, not through the menu: this works while "&Verbindung abbrechen" is greyed
  // (but not while a sending job has the line: the line commands refuse then).
  commands_.Run(session_.OffHook ? Command::HangUp : Command::OffHook);
  FollowSessionState();
}

void KorvaneWindow::FollowSessionState() {
  if (terminal_ != nullptr) terminal_->FollowSessionState();
  // The port may have been opened, reopened or lost: the modem lines are looked at anew.
  if (modem_lines_ != nullptr) modem_lines_->FollowPort();
}

// --- Ending ------------------------------------------------------------------------------------

bool KorvaneWindow::MayClose() {
  return MayCloseMainWindow(SendingJobRunning(state_, session_), session_.Connected, *questions_);
}

void KorvaneWindow::CloseWithoutQuery() {
  // A sending job stops first: the program ends once the command running it has returned.
  StopSendingJobs(state_);
  closing_without_query_ = true;
  close();
}

void KorvaneWindow::SaveFilesNow() {
  SaveMainWindowFiles(state_, session_, *questions_, files_);
  if (terminal_ != nullptr) terminal_->Session().Link().SaveParameters();
}

void KorvaneWindow::closeEvent(QCloseEvent* event) {
  // The close query, then the script editor's own question about an unsaved script, both
  // while this window is still shown: a question answered with Cancel (or a save that did not
  // happen) leaves the whole program as it was. A signal may ask for the end while one of
  // their message boxes is open; it wins then, and nothing more is asked.
  bool agreed = closing_without_query_;
  if (!agreed) agreed = (MayClose() && editor_command_.CloseEditor()) || closing_without_query_;
  if (agreed) {
    event->accept();
    emit Closed();
  } else {
    event->ignore();
  }
}

void KorvaneWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    StopSendingJobs(state_);
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// --- Layout ------------------------------------------------------------------------------------

QWidget* KorvaneWindow::ClientArea() const {
  return client_;
}

MainLayout KorvaneWindow::CurrentLayout() const {
  return ComputeMainLayout(client_->width(), client_->height());
}

void KorvaneWindow::OnClientResized() {
  const MainLayout layout = CurrentLayout();
  client_->update();
  if (terminal_ != nullptr && QApplication::focusWidget() == scroll_bar_) terminal_->setFocus();
  scroll_bar_->setGeometry(ToQRect(layout.scrollBar));
  if (terminal_ != nullptr) {
    terminal_->FollowNewestLines();
    terminal_->setGeometry(ToQRect(layout.terminal));
  }
  strip_->setGeometry(ToQRect(layout.strip));
  indicators_->Place(layout);
  modem_lines_->Place(layout);
  Send(ShowHook{});
  Send(ShowStatus{});
  Send(ShowHint{});
}

}  // namespace korvane
