// KorvaneWindow: the program's one top-level window, a view. It builds the menu bar and the
// accelerators, lays out its parts for every size of its client area (the terminal window, the
// scroll bar, the indicator column and the status strip), routes the notices by which the rest
// of the program keeps the display in step to the part that draws them, and hands every
// command to the object that carries it out (the command table).
//
// Life: construction reads the profile and the phone directory (MainWindowState); SetUp()
// (once the window exists) creates the terminal window, which opens the port, the script
// runner and the commands, and sends the modem init string; the close query refuses while a
// connection, an upload or a transfer runs; the destructor writes the profile and the phone
// directory and closes the capture file before the child windows go.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <map>
#include <memory>

#include "session/clock.h"
#include "session/menu_items.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/port_writer.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/commands/capture_commands.h"
#include "shell/commands/command_table.h"
#include "shell/commands/line_commands.h"
#include "shell/commands/line_signal_commands.h"
#include "shell/commands/scrollback_save.h"
#include "shell/commands/text_upload.h"
#include "shell/commands/transfer_commands.h"
#include "shell/main_layout.h"
#include "shell/main_window_state.h"
#include "shell/ui/commands/about_command.h"
#include "shell/ui/commands/directory_command.h"
#include "shell/ui/commands/line_dialog_commands.h"
#include "shell/ui/commands/port_settings_command.h"
#include "shell/ui/commands/script_editor_command.h"
#include "shell/ui/commands/terminal_font_command.h"
#include "shell/ui/commands/terminal_typing_queue.h"
#include "shell/ui/modem_lines_indicator.h"
#include "shell/ui/script_monitor_slot.h"
#include "terminal/run_port_choice.h"
#include "terminal/serial_link.h"

class QAction;

namespace korvane {

class ComInterior;
class IndicatorColumn;
class ScriptRunner;
class StatusStrip;
class TerminalScrollBar;

class KorvaneWindow : public QMainWindow, public MainWindowNotices {
  Q_OBJECT

 public:
  // The window title and the application's name.
  static constexpr const char* kTitle = "Korvane";

  // What the window works with. The session and the clock must outlive the window.
  struct Links {
    SessionState& session;
    Clock& clock;                        // what the hang-up and the connection flash wait on
    MainWindowFiles files;               // the program directory and the profile
    UserQuestions* questions = nullptr;  // null: the program's own dialogs, owned by the window
    SerialLink::PortOpener opener = &OpenComm;  // how the terminal window opens its port
    // Command 1's window and the running script's window (shell/ui/script_windows.h makes
    // the real ones); empty: none.
    ScriptEditorCommand::Factory editor = {};
    ScriptMonitorSlot::Factory monitor = {};
    TransferCall transfer = CallTransferLibrary;  // how commands 14 and 15 transfer a file
    RunPortChoice run;  // the port, device and rate of this run (the command line's)
  };

  explicit KorvaneWindow(Links links);
  ~KorvaneWindow() override;

  // The set-up step, once after construction: the terminal window (which opens the port), the
  // script runner and the commands, the posted ShowHook, the init string, the echo check mark.
  void SetUp();

  // MainWindowNotices: Send handles the notice at once, Post when the event loop comes back.
  void Send(const Notice& notice) override;
  void Post(Notice notice) override;

  // The menu's rules (menu_state.h): every part that greys, enables or checks an item goes
  // through them.
  MenuState& Menu() { return menu_state_; }

  // Runs a command as the menu would (also a command without a menu item, such as 4).
  void RunCommand(uint16_t commandId);

  // Closes the window without the close query (an orderly end on a signal).
  void CloseWithoutQuery();
  // Writes the profile, the phone directory and the port parameters now, as the end would,
  // while everything goes on (the end on a signal saves them before anything can hold it up).
  void SaveFilesNow();
  // The close query: true when the window may close. Closing the window asks it, then closes
  // the script editor, which may still refuse (its question about an unsaved script); the
  // window closes only when both have agreed.
  bool MayClose();

  // The parts, for the commands and for tests.
  MainWindowState& State() { return state_; }
  SessionState& Session() { return session_; }
  UserQuestions& Questions() { return *questions_; }
  ComInterior* Terminal() const { return terminal_; }
  TerminalScrollBar* ScrollBar() const { return scroll_bar_; }
  StatusStrip* Strip() const { return strip_; }
  IndicatorColumn* Indicators() const { return indicators_; }
  ScriptMonitorSlot& Monitor() { return monitor_; }
  ScriptRunner* Runner() const { return runner_.get(); }
  // The client area (below the menu bar), where the children are.
  QWidget* ClientArea() const;
  QAction* Action(Command command) const;
  MainLayout CurrentLayout() const;

 signals:
  // The window agreed to close (the query said yes, or CloseWithoutQuery): the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Client;

  // The menu's actions as the menu state shows them: the one place that sets them.
  class ActionItems final : public MenuItems {
   public:
    explicit ActionItems(KorvaneWindow& window) : window_(window) {}
    void SetEnabled(Command command, bool enabled) override;
    void SetChecked(Command command, bool checked) override;

   private:
    KorvaneWindow& window_;
  };

  // The line's use may have changed since the menu showed it (a dial went out, its answer
  // came): the menu state is told before a popup shows.
  void ShowLineUse();

  void BuildMenu();
  void InstallAccelerators();
  struct NoticeHandler;
  void HandleNotice(const Notice& notice);
  void OnClientResized();
  void OnHookClicked();
  void EndScript();

  SessionState& session_;
  Clock& clock_;
  const MainWindowFiles files_;
  const SerialLink::PortOpener opener_;
  const RunPortChoice run_;
  const TransferCall transfer_;
  std::unique_ptr<UserQuestions> own_questions_;
  UserQuestions* questions_;
  MainWindowState state_;

  Client* client_ = nullptr;
  TerminalScrollBar* scroll_bar_ = nullptr;
  StatusStrip* strip_ = nullptr;
  IndicatorColumn* indicators_ = nullptr;
  ModemLinesIndicator* modem_lines_ = nullptr;
  ComInterior* terminal_ = nullptr;
  std::map<uint16_t, QAction*> actions_;
  ActionItems action_items_{*this};
  MenuState menu_state_{action_items_};

  ScriptMonitorSlot monitor_;
  std::unique_ptr<ScriptRunner> runner_;
  // The commands, one object per group, all entered in the one table. Those that need the
  // terminal window's port are made by SetUp.
  CommandTable commands_;
  std::unique_ptr<LineCommands> line_commands_;
  std::unique_ptr<LineSignalCommands> line_signals_;
  std::unique_ptr<LineDialogCommands> line_dialogs_;
  std::unique_ptr<PortSettingsCommand> port_settings_;
  std::unique_ptr<CaptureCommands> capture_commands_;
  std::unique_ptr<AboutCommand> about_;
  std::unique_ptr<DirectoryCommand> directory_command_;
  std::unique_ptr<TerminalTypingQueue> typing_queue_;
  std::unique_ptr<TextUpload> text_upload_;
  std::unique_ptr<TransferCommands> transfer_commands_;
  std::unique_ptr<ScrollbackSave> scrollback_save_;
  std::unique_ptr<TerminalFontCommand> font_command_;
  ScriptEditorCommand editor_command_;
  bool closing_without_query_ = false;
};

}  // namespace korvane
