// KorvaneWindow: the program's one top-level window. It owns the menu and routes every
// command, keeps what lives as long as the program (modem strings, capture file, upload file,
// the phone directory), lays out the terminal window, its scroll bar, the indicator column and
// the status strip, and receives the eight notices by which the rest of the program keeps the
// display in step. Its client area is drawn from the session's state: the strip and its three
// text fields, the hook indicator and the modem and connection indicator.
//
// Life: construction reads the profile and the phone directory; SetUp() (once the window
// exists) creates the terminal window, which opens the port, and sends the modem init string;
// the close query refuses while a connection or an upload runs; the destructor writes the
// profile and the phone directory and closes the capture file before the child windows go.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "directory/directory_collection.h"
#include "platform/tick_count.h"
#include "script/script_monitor.h"
#include "shell/main_layout.h"
#include "shell/menu_items.h"
#include "shell/notices.h"
#include "shell/user_questions.h"
#include "terminal/capture_file.h"
#include "terminal/port_writer.h"
#include "terminal/script_step.h"
#include "terminal/serial_link.h"

class QAction;

namespace korvane {

class ComInterior;
class ScriptRunner;
class TerminalScrollBar;

class KorvaneWindow : public QMainWindow,
                      public MainWindowNotices,
                      public MenuItems,
                      public ScriptMonitor {
  Q_OBJECT

 public:
  // The window title and the application's name.
  static constexpr const char* kTitle = "Korvane";

  // questions: who answers the message boxes (null: the program's own dialog, owned by this
  // window). clock: what the hang-up and the connection flash wait on (null: the system
  // clock). Both must outlive the window.
  explicit KorvaneWindow(UserQuestions* questions = nullptr, Clock* clock = nullptr);
  ~KorvaneWindow() override;

  // The set-up step, once after construction: the terminal window (which opens the port), the
  // posted ShowHook, the init string, the echo check mark.
  void SetUp();

  // --- What the other parts use --------------------------------------------------------------
  ComInterior* Terminal = nullptr;                 // the terminal window, from SetUp on
  QPointer<QWidget> ScriptMonitorWindow;           // the running script's monitor, or none
  std::array<uint16_t, 14> PortChoices{};          // the port dialog's radio buttons
  std::unique_ptr<DirectoryCollection> Directory;  // the phone directory, never null
  std::string InitString;                          // ANSI, at most 79 characters
  std::string DialPrefix;                          // ANSI, at most 9 characters
  CaptureFile LogFile;                             // the capture file
  std::string LogFileName;                         // ANSI, at most 78 characters
  bool Logging = false;
  std::ifstream UploadFile;      // the text file being uploaded
  std::string UploadFileName;    // ANSI, at most 78 characters
  bool UploadRunning = false;    // Escape clears it, which stops the upload
  bool CancelRequested = false;  // Escape sets it; the transfer reads it

  UserQuestions& Questions() { return *questions_; }
  Clock& WaitClock() { return *clock_; }
  // The one way to the serial port.
  PortWriter& Port();
  // Replaces the port the window writes to (tests); null goes back to the terminal's.
  void SetPortWriter(PortWriter* port) { port_override_ = port; }
  // How the terminal window opens its port (tests); set before SetUp. OpenComm by default.
  void SetPortOpener(SerialLink::PortOpener opener) { port_opener_ = std::move(opener); }
  // The script runner the terminal offers received lines to; null for none.
  void SetScriptStepRunner(ScriptStepRunner* runner);
  // Replaces how DTR is raised and dropped (tests); null uses the comm driver.
  void SetLineEscape(std::function<void(int16_t)> escape) { line_escape_ = std::move(escape); }

  // MainWindowNotices: Send handles the notice at once, Post when the event loop comes back.
  void Send(Notice notice, uint16_t wParam = 0, intptr_t lParam = 0) override;
  void Post(Notice notice, uint16_t wParam = 0, intptr_t lParam = 0) override;

  // MenuItems: the menu's items by command id.
  void SetEnabled(uint16_t commandId, bool enabled) override;
  void SetChecked(uint16_t commandId, bool checked) override;

  // ScriptMonitor: the one monitor window of the running script.
  void OpenScriptMonitor(Script& script) override;
  void PointScriptMonitorAt(int16_t topIndex) override;
  void CloseScriptMonitor() override;

  // --- Commands ------------------------------------------------------------------------------
  // Runs a command as the menu would (also for commands without a menu item, such as 4).
  void RunCommand(uint16_t commandId);
  // The part that carries out a command installs its handler here. Commands 1 (script
  // editor), 4 (off hook), 5 (hang up) and 24340 (close) are the window's own and cannot be
  // replaced.
  void SetCommandHandler(uint16_t commandId, std::function<void()> handler);

  // Command 1 makes the script editor window with this factory: a window parented to this
  // one, or null when it could not be made. The window gets the title "Skript-Editor" and the
  // size 320 x 350, is shown, and "&Skript-Editor" is greyed until the editor enables it
  // again as it goes. HOOK: the script editor installs it; until then command 1 does nothing.
  void SetScriptEditorFactory(std::function<QWidget*(KorvaneWindow& window)> factory) {
    editor_factory_ = std::move(factory);
  }

  // --- The script runner and its hooks -------------------------------------------------------
  // The window's script runner, made by SetUp: it is offered the terminal's lines, DialNumber
  // runs its DialAndRun with DialPrefix, and the hang-up ends its script. Null before SetUp.
  ScriptRunner* Runner() const { return runner_.get(); }
  // DialNumber runs DialAndRun: dial the number in the session state and start its script.
  // HOOK: SetDialAndRun replaces what it does (the runner's DialAndRun by default).
  virtual void DialAndRun();
  void SetDialAndRun(std::function<void()> dialAndRun) { dial_and_run_ = std::move(dialAndRun); }
  // Ends and releases the running script (the hang-up, and the destructor when a script is
  // still active). HOOK: SetScriptEnder replaces it (the runner's EndScript by default).
  void SetScriptEnder(std::function<void()> endScript) { end_script_ = std::move(endScript); }
  // Creates the monitor window for a script (parented to this window; the window gives it the
  // title "Skript", the place (350, 100) and the size 220 x 270 and shows it) and moves its
  // list. HOOK: the script monitor window installs these; until then no monitor is shown.
  struct ScriptMonitorHooks {
    std::function<QWidget*(KorvaneWindow& window, Script& script)> open;
    std::function<void(QWidget* monitor, int16_t topIndex)> pointAt;
  };
  void SetScriptMonitorHooks(ScriptMonitorHooks hooks) { monitor_hooks_ = std::move(hooks); }

  // --- Ending --------------------------------------------------------------------------------
  // Closes the window without the close query (an orderly end on a signal).
  void CloseWithoutQuery();
  // The close query: true when the window may close.
  bool MayClose();

  // --- Drawing -------------------------------------------------------------------------------
  // The status strip's text fields, for a redraw caused by `cause` with its parameters.
  virtual void DrawStatusText(Notice cause, uint16_t wParam, intptr_t lParam);
  virtual void DrawHookIndicator();
  virtual void DrawModemIndicator();

  // The client area (below the menu bar), where the children and the strip are.
  QWidget* ClientArea() const;
  TerminalScrollBar* ScrollBar() const { return scroll_bar_; }
  QAction* Action(uint16_t commandId) const;
  MainLayout CurrentLayout() const;

  // What the strip's text fields show, in UTF-8; empty for a field not shown.
  struct FieldTexts {
    QString capture;
    QString script;
    QString status;
  };
  const FieldTexts& ShownTexts() const { return shown_texts_; }

  // The indicator icons as they are drawn now, in drawing order.
  struct IconPlacement {
    QString name;
    QPoint at;
  };
  std::vector<IconPlacement> IndicatorIcons() const;

 signals:
  // The window agreed to close (the query said yes, or CloseWithoutQuery): the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Client;
  friend class Client;

  void BuildMenu();
  void InstallAccelerators();
  void HandleNotice(Notice notice, uint16_t wParam, intptr_t lParam);
  void OffHookCommand();
  void ScriptEditorCommand();
  void HangUpCommand();
  void OnClientResized();
  void PaintClient(QPainter& painter, const QRect& area);
  void OnClientClicked(const QPoint& at);
  void SaveAtExit();
  void EndScript();
  int MeasureAnsi(std::string_view text) const;

  std::unique_ptr<UserQuestions> own_questions_;
  UserQuestions* questions_;
  Clock* clock_;

  Client* client_ = nullptr;
  TerminalScrollBar* scroll_bar_ = nullptr;
  SerialLink::PortOpener port_opener_;
  ScriptStepRunner* step_runner_ = nullptr;
  std::map<uint16_t, QAction*> actions_;
  std::map<uint16_t, std::function<void()>> handlers_;

  QPixmap separator_;
  QPixmap strip_source_;
  QPixmap strip_;
  std::map<QString, QPixmap> icons_;

  FieldTexts shown_texts_;
  bool flash_showing_ = false;
  bool closing_without_query_ = false;

  PortWriter* port_override_ = nullptr;
  std::function<void(int16_t)> line_escape_;
  std::unique_ptr<ScriptRunner> runner_;
  std::function<QWidget*(KorvaneWindow&)> editor_factory_;
  std::function<void()> dial_and_run_;
  std::function<void()> end_script_;
  ScriptMonitorHooks monitor_hooks_;
};

}  // namespace korvane
