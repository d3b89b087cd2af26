/*
 * Runs a whole main window against a scripted user, a clock of its own, a temporary home folder
 * and pseudo terminals in the modem's place, and checks what reaches the line, the screen and the
 * files. The fixture points COM1 at a device before the window is set up, because the set-up
 * already opens the port and sends the init string. Window and test share one session state: tests
 * set its flags to bring about a situation, then act through menu items, commands, keys or
 * messages. Waits for the modem keep the event loop turning, and the answer to a modal dialog is
 * arranged before the command that opens it.
 */
#include "shell/ui/korvane_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>

#include "platform/charset.h"
#include "script/script.h"
#include "script/script_file.h"
#include "session/session_state.h"
#include "shell/main_layout.h"
#include "shell/ui/indicator_column.h"
#include "shell/ui/status_strip.h"
#include "support/comm_configuration_scope.h"
#include "support/manual_clock.h"
#include "support/pseudo_terminal.h"
#include "support/qt_app.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "terminal/ui/com_interior.h"
#include "terminal/ui/terminal_scroll_bar.h"

namespace korvane {
namespace {

using testing::CommConfigurationScope;
using testing::ManualClock;
using testing::PseudoTerminal;
using testing::ScriptedQuestions;
using testing::TempDirectory;

// Handed to the pseudo terminal's reads, so that the window's timers, posted messages and port
// traffic are handled while a test waits. It works off what is pending and returns.
void Pump() {
  QCoreApplication::processEvents();
}

// Answers the next modal dialog as soon as it is shown: `answer` gets it, then it is closed
// with OK (accept) unless the answer closed it already.
void AnswerNextDialog(std::function<void(QDialog&)> answer) {
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt owns the single-shot functor
  QTimer::singleShot(0, [answer = std::move(answer)] {
    // The zero timer fires at the next turn of an event loop, which has to be the dialog's own
    // nested one. A Pump() between this call and the command that opens the dialog would fire it
    // too early, with no modal widget there.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no dialog came";
    answer(*dialog);
    // An answer that rejected the dialog or clicked a closing button has hidden it already.
    // Accepting it then would turn a Cancel into an OK.
    if (dialog->isVisible()) dialog->accept();
  });
}

// The members outlive every window a test body makes, since locals are destroyed before the
// fixture. The window depends on this: at its end it still writes files into the home folder and
// changes the session.
class KorvaneWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApp(); }

  // The common wiring. Tests that need an editor, a monitor, a transfer or another user change the
  // returned value before they hand it to MakeWindow.
  KorvaneWindow::Links Links() {
    return {session, clock, {home.Path(), home.File("KORVANE.INI")}, &questions};
  }

  // A window set up with COM1 at `device` (a path that does not exist makes the port fail).
  std::unique_ptr<KorvaneWindow> MakeWindow(const std::string& device) {
    return MakeWindow(device, Links());
  }
  std::unique_ptr<KorvaneWindow> MakeWindow(const std::string& device, KorvaneWindow::Links links) {
    // The port has to be named before SetUp(), which opens it.
    ports.SetPort(1, device);
    auto window = std::make_unique<KorvaneWindow>(std::move(links));
    window->SetUp();
    return window;
  }

  // Shows the window with a client area of exactly w x h pixels.
  static void ShowWithClientSize(KorvaneWindow& window, int w, int h) {
    window.show();
    // The first resize only estimates the height from the menu bar's size hint. After the layout
    // has run, the second corrects the window by what the client area is off: if 400 was wanted
    // and 397 came out, the window grows by 3.
    window.resize(w, h + window.menuBar()->sizeHint().height());
    Pump();
    const QSize client = window.ClientArea()->size();
    window.resize(window.width() + w - client.width(), window.height() + h - client.height());
    Pump();
    ASSERT_EQ(window.ClientArea()->size(), QSize(w, h));
  }

  CommConfigurationScope ports;
  TempDirectory home;
  SessionState session;
  ScriptedQuestions questions;
  ManualClock clock{5000, 1};
};

TEST_F(KorvaneWindowTest, MenuAtStartWithAnOpenPort) {
  // Declared before the window, so the terminal is still there when the window closes its port at
  // the end of the test.
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  ASSERT_TRUE(session.PortOpened);
  for (uint16_t id : {1, 2, 6, 7, 8, 9, 11, 12, 13, 14, 15, 24340}) {
    ASSERT_NE(window->Action(Command{id}), nullptr) << id;
    EXPECT_TRUE(window->Action(Command{id})->isEnabled()) << id;
  }
  // Capture needs a log file chosen first, and hanging up needs a line that is off the hook;
  // neither is so at the start.
  EXPECT_FALSE(window->Action(Command::Capture)->isEnabled());
  EXPECT_FALSE(window->Action(Command::HangUp)->isEnabled());
  EXPECT_TRUE(window->Action(Command::LocalEcho)->isChecked());  // local echo is on by default
  // Going off the hook is a command without a menu item. It is reached by Alt+A, the hook
  // indicator or RunCommand.
  EXPECT_EQ(window->Action(Command::OffHook), nullptr);
  EXPECT_TRUE(questions.Messages().empty());

  // The set-up sends the init string through the port.
  EXPECT_EQ(modem.ReadFor("ATE\r", 2000, Pump), "ATE\r");
}

TEST_F(KorvaneWindowTest, AFailedPortGreysDialAndDirectoryAndSendsNothing) {
  // The name lies in the fresh temporary folder and is never created, so opening the port fails on
  // any machine.
  auto window = MakeWindow(home.File("no-such-tty"));
  EXPECT_FALSE(session.PortOpened);
  ASSERT_FALSE(questions.Messages().empty());  // the serial link told the user
  EXPECT_FALSE(window->Action(Command::Directory)->isEnabled());
  EXPECT_FALSE(window->Action(Command::Dial)->isEnabled());
  // The settings must stay reachable after a failure, as they are the way to another port.
  EXPECT_TRUE(window->Action(Command::PortSettings)->isEnabled());
}

TEST_F(KorvaneWindowTest, LayoutAtAGivenSize) {
  auto window = MakeWindow(home.File("no-such-tty"));
  ShowWithClientSize(*window, 640, 400);
  // The parts add up to the client area: the strip takes the lowest 20 of 400 pixels, the scroll
  // bar the rightmost 15 of 640, and the indicators the 35 left of the bar (590 + 35 = 625). The
  // terminal starts 2 pixels in and ends at the strip, 2 + 378 = 380.
  EXPECT_EQ(window->Terminal()->geometry(), QRect(2, 2, 571, 378));
  EXPECT_EQ(static_cast<QWidget*>(window->ScrollBar())->geometry(), QRect(625, 0, 15, 380));
  EXPECT_EQ(window->Strip()->geometry(), QRect(0, 380, 640, 20));
  EXPECT_EQ(window->Indicators()->geometry(), QRect(590, 225, 35, 152));

  // A port that failed: the hook indicator only, on hook.
  const auto icons = window->Indicators()->Icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].name, "ICON_1");
  // Icon places are in the client area's coordinates, not the column's: x is 590 here, the
  // column's own left edge.
  EXPECT_EQ(icons[0].at, QPoint(590, 345));
}

TEST_F(KorvaneWindowTest, SizeChangeTakesTheFocusFromTheScrollBarAndFollowsNewestLines) {
  auto window = MakeWindow(home.File("no-such-tty"));
  ShowWithClientSize(*window, 640, 400);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Enough lines to have something to scroll back to; otherwise LineUp could not take the view
  // away from the newest lines.
  for (int i = 0; i < 60; ++i) {
    TerminalSession& terminal = window->Terminal()->Session();
    for (char c : std::string("line ") + std::to_string(i)) terminal.ReceiveChar(c);
    terminal.ReceiveChar('\r');
  }
  // The bar gets the focus and the view is moved off the end first, so both have something to
  // recover from at the size change.
  window->ScrollBar()->setFocus();
  window->ScrollBar()->Perform(ScrollAction::LineUp);
  ASSERT_FALSE(window->Terminal()->View().IsFollowing());
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->ScrollBar()));

  ShowWithClientSize(*window, 600, 380);
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->Terminal()));
  EXPECT_TRUE(window->Terminal()->View().IsFollowing());
  // The terminal follows the client area one to one: 40 pixels narrower gives 571 - 40 = 531, 20
  // lower gives 378 - 20 = 358.
  EXPECT_EQ(window->Terminal()->geometry(), QRect(2, 2, 531, 358));
}

TEST_F(KorvaneWindowTest, CloseQueryRefusesWhileConnected) {
  auto window = MakeWindow(home.File("no-such-tty"));
  // The port that failed at set-up has already left a message. Without this the counts below would
  // be off.
  questions.Clear();
  window->show();
  session.Connected = true;
  // close() returns false when the window refuses its close event, so the refusal is seen here as
  // well as in the message.
  EXPECT_FALSE(window->close());
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(questions.Messages()[0].text, "Verbindung läuft!\rVor dem Verlassen unterbrechen.");
  EXPECT_EQ(questions.Messages()[0].caption, "Achtung");
  EXPECT_EQ(questions.Messages()[0].flags, 64);
  EXPECT_TRUE(window->isVisible());

  // "&Beenden" asks the same.
  window->Action(Command::Exit)->trigger();
  EXPECT_EQ(questions.Messages().size(), 2u);
  EXPECT_TRUE(window->isVisible());

  session.Connected = false;
  EXPECT_TRUE(window->close());
  // The count stays at two: with no connection the window closes without asking.
  EXPECT_EQ(questions.Messages().size(), 2u);
}

TEST_F(KorvaneWindowTest, EscapeStopsTheUploadSoTheWindowMayClose) {
  auto window = MakeWindow(home.File("no-such-tty"));
  questions.Clear();
  window->show();
  // Only the flag is set and no upload loop runs, so the test sees just what the close query and
  // Escape make of it.
  window->State().UploadRunning = true;
  EXPECT_FALSE(window->close());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->State().UploadRunning);
  // Clearing UploadRunning lets the window close; CancelRequested is the separate sign that the
  // user wanted the stop.
  EXPECT_TRUE(window->State().CancelRequested);
  EXPECT_TRUE(window->close());
}

TEST_F(KorvaneWindowTest, SignalEndClosesWithoutAsking) {
  auto window = MakeWindow(home.File("no-such-tty"));
  questions.Clear();
  window->show();
  // A connection would make an ordinary close ask and refuse, so the empty message list shows that
  // the query was passed over and not merely answered.
  session.Connected = true;
  window->CloseWithoutQuery();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(questions.Messages().empty());
}

// A user whose every message box is interrupted by the end on a signal.
class SignalDuringQuestion final : public UserQuestions {
 public:
  // Null until the test sets it, so that message boxes during the set-up are counted but do not
  // close the window.
  KorvaneWindow* window = nullptr;
  int asked = 0;
  int16_t MessageBox(const std::string&, const std::string&, uint16_t, bool) override {
    ++asked;
    // This calls back into the window while its own close() is still on the stack, waiting for
    // this answer.
    if (window != nullptr) window->CloseWithoutQuery();
    return IDOK;
  }
  std::optional<std::string> ChooseFile(const std::string&) override { return std::nullopt; }
};

TEST_F(KorvaneWindowTest, SignalWhileTheCloseQueryAsksStillEnds) {
  ports.SetPort(1, home.File("no-such-tty"));
  SignalDuringQuestion user;
  KorvaneWindow::Links links = Links();
  links.questions = &user;
  KorvaneWindow window(std::move(links));
  window.SetUp();
  window.show();
  // Set only after SetUp(): the failed port asks too, and that box would otherwise end the window
  // before the test has begun.
  user.window = &window;
  int closed = 0;
  QObject::connect(&window, &KorvaneWindow::Closed, [&] { ++closed; });
  session.Connected = true;
  // Counted from here because the set-up may have asked already.
  const int before = user.asked;
  window.close();
  EXPECT_EQ(user.asked, before + 1);
  EXPECT_FALSE(window.isVisible());
  // Two closes are nested, the outer one waiting on its question and the inner one from the
  // signal, yet Closed may be emitted only once.
  EXPECT_EQ(closed, 1);
}

TEST_F(KorvaneWindowTest, FilesWrittenAtTheEnd) {
  {
    // The inner block matters: the files are written as the window is destroyed, so they can be
    // read only after it.
    PseudoTerminal modem;
    ASSERT_TRUE(modem.Ok());
    auto window = MakeWindow(modem.Device());
  }
  const std::string stm = TempDirectory::ReadAll(home.File("KORVANE.STM"));
  EXPECT_EQ(stm.size(), 8u);
  EXPECT_EQ(TempDirectory::ReadAll(home.File("KORVANE.PRM")).size(), 29u);
  // The whole profile is compared byte for byte with its defaults, so a new key, another default
  // or another order of the keys has to be entered here too.
  EXPECT_EQ(TempDirectory::ReadAll(home.File("KORVANE.INI")),
            "[Korvane]\nWähl-Präfix=ATDP\nModem-Init=ATE\nEcho=J\nTerminal=TTY\n"
            "Zeichensatz=CP437\nProtokoll-Zeitstempel=N\n");
  // The session outlives the window and shows that the port was closed with it.
  EXPECT_FALSE(session.PortOpened);
}

// A monitor factory like the script windows': a plain window that announces ScriptKilled as it
// goes, counting how often it was made and where it was pointed.
struct CountingMonitors {
  int opened = 0;
  std::vector<int16_t> pointed;
  // Both functions capture this object, so it has to outlive the window that holds them; the tests
  // declare it before the window.
  ScriptMonitorSlot::Factory Factory() {
    return {[this](QWidget& parent, Script&) -> QWidget* {
              ++opened;
              auto* monitor = new QWidget(&parent);
              // The cast relies on the parent being the main window, which is the case in this
              // file's tests.
              auto* main = static_cast<KorvaneWindow*>(&parent);
              // With the main window as the context object, Qt drops the connection once the
              // window is gone. The report itself comes from the monitor's destructor, so it
              // reaches the window in the middle of deleting its child.
              QObject::connect(monitor, &QObject::destroyed, main,
                               [main] { main->Send(ScriptKilled{}); });
              return monitor;
            },
            [this](QWidget&, int16_t top) { pointed.push_back(top); }};
  }
};

TEST_F(KorvaneWindowTest, ChildWindowsThatReportAtTheirEndGoWhileTheWindowStillExists) {
  CountingMonitors monitors;
  KorvaneWindow::Links links = Links();
  links.monitor = monitors.Factory();
  auto window = MakeWindow(home.File("no-such-tty"), std::move(links));
  // A plain pointer is kept because the handlers run inside window.reset(), when the unique_ptr
  // already holds null.
  KorvaneWindow* main = window.get();
  // Like the script editor: it enables its menu item again when it goes.
  auto* editor = new QWidget(main, Qt::Window);
  main->Menu().SetEditorOpen(true);
  bool reported = false;
  // This connection has no context object, so it runs whenever the editor goes. Children left to
  // QObject's own destructor would go after the members of KorvaneWindow, and Menu() would then
  // reach into a destroyed object; the window has to delete them earlier.
  QObject::connect(editor, &QObject::destroyed, [main, &reported] {
    main->Menu().SetEditorOpen(false);
    reported = true;
  });
  Script script;
  // A monitor is open besides the editor, so both kinds of reporting child have to go in the same
  // teardown.
  main->Monitor().OpenScriptMonitor(script);
  ASSERT_NE(main->Monitor().Window(), nullptr);
  window.reset();
  EXPECT_TRUE(reported);
}

TEST_F(KorvaneWindowTest, StatusFieldsByWidth) {
  auto window = MakeWindow(home.File("no-such-tty"));
  // All three fields get something to show, so that below only the width decides which of them
  // appear.
  window->State().Capture.Logging = true;
  window->State().Capture.LogFileName = "a.log";
  session.ScriptDone = false;
  session.ScriptToRun = "LOGIN";
  session.ResultText = "CONNECT";
  const struct {
    int width;
    // Each step of 100 pixels adds one field: the capture at 300, the script at 400, the status at
    // 500.
    bool capture, script, status;
  } cases[] = {{300, true, false, false}, {400, true, true, false}, {500, true, true, true}};
  for (const auto& c : cases) {
    ShowWithClientSize(*window, c.width, 300);
    // ShowHint makes the strip take up its fields again from the state and the session, which were
    // changed here without telling it.
    window->Send(ShowHint{});
    const StatusStrip::Fields shown = window->Strip()->CurrentFields();
    EXPECT_EQ(shown.capture, c.capture ? "Protokoll-Datei: a.log" : "") << c.width;
    EXPECT_EQ(shown.script, c.script ? "Skript: LOGIN" : "") << c.width;
    EXPECT_EQ(shown.status, c.status ? "Status: CONNECT" : "") << c.width;
  }
}

TEST_F(KorvaneWindowTest, TheScriptFieldGoesWithTheScriptWhicheverWayItEnds) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  ASSERT_TRUE(session.PortOpened);
  ShowWithClientSize(*window, 640, 400);
  // Only the session's fields say that a script runs; no script is loaded. The check at the end
  // makes sure there is a field to lose before each way of ending.
  const auto startScript = [&] {
    session.ScriptDone = false;
    session.ScriptToRun = "LOGIN";
    window->Send(ShowHint{});
    ASSERT_EQ(window->Strip()->CurrentFields().script, "Skript: LOGIN");
  };

  // A dial answered with BUSY: the result is shown, the script has ended.
  startScript();
  // These two flags put the session where a dial leaves it, so that the BUSY from the modem is
  // taken as the answer to one.
  session.Dialling = true;
  session.OffHook = true;
  modem.Write("BUSY\r");
  // The answer travels through the pseudo terminal and the event loop, so the test waits for the
  // session to have it. The Pump() after it lets messages posted on its arrival run.
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.ResultText == "BUSY"; }, 5000));
  Pump();
  EXPECT_EQ(window->Strip()->CurrentFields().script, "");
  EXPECT_EQ(window->Strip()->CurrentFields().status, "Status: BUSY");

  // The hang-up.
  startScript();
  window->RunCommand(CommandId(Command::HangUp));
  Pump();
  EXPECT_EQ(window->Strip()->CurrentFields().script, "");
}

TEST_F(KorvaneWindowTest, TransferProgressInTheStatusField) {
  auto window = MakeWindow(home.File("no-such-tty"));
  ShowWithClientSize(*window, 640, 300);
  // Set by hand, so the status field can be tested with no transfer behind it.
  session.TransferActive = true;
  const struct {
    // The two highest values are marks for a state of the transfer; the others count blocks of 128
    // bytes. 600 blocks make 76800 bytes, more than 16 bits hold, so the product needs a wider
    // type than the value.
    uint16_t value;
    const char* text;
  } cases[] = {{0xFFFF, "Status: Synchronisieren..."},
               {0xFFFE, "Status: XModem CRC"},
               {1, "Status: 128 Bytes übertragen"},
               {600, "Status: 76800 Bytes übertragen"}};
  for (const auto& c : cases) {
    window->Send(XferInfo{c.value});
    EXPECT_EQ(window->Strip()->CurrentFields().status, QString::fromUtf8(c.text)) << c.value;
  }
  // The result arrives in ANSI, one byte for the umlaut, and the strip has to convert it. The
  // literal is split because the "be" after \xFC would be read as more hex digits.
  const char result[] =
      "Erfolgreich \xFC"
      "bertragen";
  window->Send(ShowResult{result});
  EXPECT_EQ(window->Strip()->CurrentFields().status, "Status: Erfolgreich übertragen");
}

TEST_F(KorvaneWindowTest, HookIndicatorClicksWorkTheLine) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  ASSERT_TRUE(session.PortOpened);
  ShowWithClientSize(*window, 640, 400);
  // The init string is read and dropped, so that the reads below see only what the clicks send.
  modem.ReadFor("ATE\r", 2000, Pump);
  modem.ClearReceived();
  ASSERT_FALSE(window->Action(Command::HangUp)->isEnabled());

  IndicatorColumn* column = window->Indicators();
  const QPoint hook =
      column->mapFrom(window->ClientArea(), QPoint(600, 340));  // in 590..624, 315..364
  QTest::mouseClick(column, Qt::LeftButton, {}, hook);
  EXPECT_TRUE(session.OffHook);
  // The menu follows the line: its item for hanging up is enabled and greyed together with the
  // session's OffHook.
  EXPECT_TRUE(window->Action(Command::HangUp)->isEnabled());
  EXPECT_EQ(modem.ReadFor("ATH1\r", 2000, Pump), "ATH1\r");
  ASSERT_GE(column->Icons().size(), 2u);
  EXPECT_EQ(column->Icons()[0].name, "ICON_3");
  EXPECT_EQ(column->Icons()[1].name, "ICON_2");

  modem.ClearReceived();
  // The wait is measured on the fixture's clock, the one given to the window, and not in real
  // time.
  const uint32_t before = clock.Now();
  QTest::mouseClick(column, Qt::LeftButton, {}, hook);
  EXPECT_FALSE(session.OffHook);
  EXPECT_FALSE(window->Action(Command::HangUp)->isEnabled());
  EXPECT_GT(clock.Now() - before, 2000u);  // the guard time before "ATH"
  EXPECT_EQ(modem.ReadFor("+++ATH\r", 2000, Pump), "+++ATH\r");
  EXPECT_EQ(column->Icons()[0].name, "ICON_1");

  // Above the hook area nothing happens.
  QTest::mouseClick(column, Qt::LeftButton, {},
                    column->mapFrom(window->ClientArea(), QPoint(600, 300)));
  EXPECT_FALSE(session.OffHook);
}

TEST_F(KorvaneWindowTest, AcceleratorsRunCommandsFourAndFive) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // A real key press goes to the widget with the focus, usually the terminal, and the accelerator
  // has to work from there. The window is the fallback when nothing has the focus.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
  QTest::keyClick(target, Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(session.OffHook);
  QTest::keyClick(target, Qt::Key_H, Qt::AltModifier);
  EXPECT_FALSE(session.OffHook);
}

TEST_F(KorvaneWindowTest, ConnectionFlashesOnceAndClearsTheFreshMark) {
  auto window = MakeWindow(home.File("no-such-tty"));
  ShowWithClientSize(*window, 640, 400);
  // The port really failed; these flags alone make ShowStatus treat the session as freshly
  // connected.
  session.PortOpened = true;  // as after a port opened later by the settings
  session.Connected = true;
  session.ConnectFresh = true;
  const uint32_t before = clock.Now();
  window->Send(ShowStatus{});
  EXPECT_FALSE(session.ConnectFresh);
  // The flash takes time on the window's clock. That is how the test tells it from a plain
  // repaint, which leaves the clock where it was, as the second ShowStatus shows.
  EXPECT_GT(clock.Now() - before, 400u);
  const auto icons = window->Indicators()->Icons();
  ASSERT_EQ(icons.size(), 4u);
  EXPECT_EQ(icons[1].name, "CONNECT");
  EXPECT_EQ(icons[1].at, QPoint(590, 225));

  const uint32_t again = clock.Now();
  window->Send(ShowStatus{});
  EXPECT_EQ(clock.Now(), again);  // no second flash
  // Taken back before the window goes, since no port stands behind the flag.
  session.PortOpened = false;
}

TEST_F(KorvaneWindowTest, ScriptEditorCommandGreysItsItemUntilTheEditorGoes) {
  {
    auto window = MakeWindow(home.File("no-such-tty"));
    window->Action(Command::ScriptEditor)->trigger();  // no editor yet: nothing happens
    EXPECT_TRUE(window->Action(Command::ScriptEditor)->isEnabled());
  }

  // A QPointer turns null when its widget is deleted, so the variable stays valid to look at after
  // the editor is gone.
  QPointer<QWidget> editor;
  KorvaneWindow::Links links = Links();
  links.editor = [&](QWidget& parent) {
    // The Window flag makes it a window of its own on the screen, while the parent still owns and
    // deletes it.
    editor = new QWidget(&parent, Qt::Window);
    return editor.data();
  };
  auto window = MakeWindow(home.File("no-such-tty"), std::move(links));
  window->Action(Command::ScriptEditor)->trigger();
  ASSERT_FALSE(editor.isNull());
  // The factory sets neither title nor size, so both come from the main window's side.
  EXPECT_EQ(editor->windowTitle(), "Skript-Editor");
  EXPECT_EQ(editor->size(), QSize(320, 350));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(window->Action(Command::ScriptEditor)->isEnabled());
  delete editor.data();  // the command enables its item again
  EXPECT_TRUE(window->Action(Command::ScriptEditor)->isEnabled());
}

TEST_F(KorvaneWindowTest, OneScriptMonitorAtATime) {
  CountingMonitors monitors;
  KorvaneWindow::Links links = Links();
  links.monitor = monitors.Factory();
  auto window = MakeWindow(home.File("no-such-tty"), std::move(links));

  Script script;
  window->Monitor().OpenScriptMonitor(script);
  // Held as a QPointer so the test can see the first monitor die. No event loop runs before that
  // check, so the slot has to delete it at once and not later.
  QPointer<QWidget> first = window->Monitor().Window();
  ASSERT_FALSE(first.isNull());
  // As with the editor, the factory returns a plain widget, so the title and the size are given to
  // it by the slot.
  EXPECT_EQ(first->windowTitle(), "Skript");
  EXPECT_EQ(first->size(), QSize(220, 270));
  window->Monitor().PointScriptMonitorAt(3);
  window->Monitor().OpenScriptMonitor(script);  // the earlier one goes
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(monitors.opened, 2);
  window->Monitor().CloseScriptMonitor();
  EXPECT_EQ(window->Monitor().Window(), nullptr);
  window->Monitor().PointScriptMonitorAt(4);  // no monitor: nothing
  // Only the 3 arrived: the 4 was sent after the monitor had been closed.
  EXPECT_EQ(monitors.pointed, std::vector<int16_t>{3});
}

TEST_F(KorvaneWindowTest, DialNumberRunsTheScriptRunnerWhenTheLoopComesBack) {
  auto window = MakeWindow(home.File("no-such-tty"));
  questions.Clear();
  session.SetNumberToDial("0123");
  // No file of this name is in the home folder, so the runner has to give up and tell the user,
  // which makes its run visible as a message.
  session.SetScriptToRun("MISSING");
  window->Post(DialNumber{});
  EXPECT_TRUE(questions.Messages().empty());  // posted: runs when the loop comes back
  Pump();
  // The runner found no script and said so.
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(questions.Messages()[0].caption, "Fehler");
  EXPECT_EQ(questions.Messages()[0].flags, 16);

  window->Send(DialNumber{});  // sent: at once
  EXPECT_EQ(questions.Messages().size(), 2u);
}

TEST_F(KorvaneWindowTest, ModemSettingsTakeTheStringsOnOkAndLeaveThemOnCancel) {
  auto window = MakeWindow(home.File("no-such-tty"));
  AnswerNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Modem");
    // Both edits are changed before the Cancel; had they been left alone, a dialog that takes its
    // texts regardless would go unnoticed.
    dialog.findChild<QLineEdit*>("250")->setText("ATZ");
    dialog.findChild<QLineEdit*>("251")->setText("ATDT");
    dialog.reject();
  });
  window->Action(Command::ModemSettings)->trigger();
  EXPECT_EQ(window->State().InitString, "ATE");
  EXPECT_EQ(window->State().DialPrefix, "ATDP");

  AnswerNextDialog([](QDialog& dialog) {
    // The second dialog starts from the stored string again, so the text typed before the Cancel
    // has left no trace in it either.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("250")->text(), "ATE");
    dialog.findChild<QLineEdit*>("250")->setText("ATZ");
    dialog.findChild<QLineEdit*>("251")->setText("ATDT");
  });
  window->Action(Command::ModemSettings)->trigger();
  EXPECT_EQ(window->State().InitString, "ATZ");
  EXPECT_EQ(window->State().DialPrefix, "ATDT");
}

TEST_F(KorvaneWindowTest, TheDialDialogDialsTheNumberOnTheLine) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  // Waits until the init string is through and drops it, so that the dial string is read by
  // itself.
  modem.ReadFor("ATE\r", 2000, Pump);
  modem.ClearReceived();
  AnswerNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Wähle");
    dialog.findChild<QLineEdit*>("350")->setText("0123");
  });
  window->Action(Command::Dial)->trigger();
  // What goes out is the dial prefix of the settings, the number and a carriage return.
  EXPECT_EQ(modem.ReadFor("ATDP0123\r", 2000, Pump), "ATDP0123\r");
  EXPECT_TRUE(session.Dialling);
  EXPECT_TRUE(session.OffHook);
  EXPECT_EQ(window->Indicators()->Icons()[0].name, "ICON_3");
}

TEST_F(KorvaneWindowTest, TheDirectoryDialsItsLineWholeOnceTheDialogHasClosed) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  modem.ReadFor("ATE\r", 2000, Pump);
  modem.ClearReceived();
  const std::string number = "0049301234567890123";  // longer than the dial dialog takes
  // The entry has no script, so the number is dialled directly and no monitor opens.
  window->State().Directory->Append(DirectoryEntry::Create("Box", number, std::nullopt));

  bool dialogWasOpen = false;
  AnswerNextDialog([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Verzeichnis");
    dialogWasOpen = true;
    // This button closes the dialog itself, so AnswerNextDialog has nothing left to accept.
    dialog.findChild<QPushButton*>("201")->click();
  });
  window->Action(Command::Directory)->trigger();
  ASSERT_TRUE(dialogWasOpen);
  // The dial waits for the event loop; the dialog is gone by then.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // At this point the number is only stored. The dial is posted and runs in the Pump() of the read
  // below; dialling at once would happen inside the dialog's call.
  EXPECT_FALSE(session.Dialling);
  EXPECT_EQ(session.NumberToDial, number);
  EXPECT_EQ(modem.ReadFor("ATDP" + number + "\r", 2000, Pump), "ATDP" + number + "\r");
  EXPECT_TRUE(session.Dialling);
  EXPECT_EQ(window->Monitor().Window(), nullptr);  // no script, no monitor
  ASSERT_EQ(window->State().Directory->Count(), 1);

  // Confirmed with OK, nothing is dialled.
  modem.ClearReceived();
  AnswerNextDialog([](QDialog& dialog) { dialog.findChild<QPushButton*>("1")->click(); });
  window->Action(Command::Directory)->trigger();
  Pump();
  // Nothing is expected, so the read runs its full 300 and comes back empty.
  EXPECT_EQ(modem.ReadFor("ATDP", 300, Pump), "");
}

TEST_F(KorvaneWindowTest, ThePortSettingsOpenTheOtherPortWhenTheFirstFailed) {
  PseudoTerminal com2;
  ASSERT_TRUE(com2.Ok());
  // The second port is named before the window exists, so it is there when the settings ask for
  // it.
  ports.SetPort(2, com2.Device());
  {
    auto window = MakeWindow(home.File("no-such-tty"));
    ASSERT_TRUE(session.PortFailed);
    ASSERT_FALSE(window->Action(Command::Dial)->isEnabled());
    AnswerNextDialog([](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Schnittstellen-Parameter");
      EXPECT_TRUE(dialog.findChild<QRadioButton*>("107")->isChecked());  // COM 1 was tried
      // The click only selects the port. AnswerNextDialog then confirms with OK, and that opens
      // it.
      dialog.findChild<QRadioButton*>("108")->click();
    });
    window->Action(Command::PortSettings)->trigger();
    EXPECT_FALSE(session.PortFailed);
    EXPECT_TRUE(session.PortOpened);
    EXPECT_TRUE(window->Action(Command::Dial)->isEnabled());
    EXPECT_TRUE(window->Action(Command::Directory)->isEnabled());
    // The session runs on COM2 now.
    window->Terminal()->Session().TypeChar('x');
    EXPECT_EQ(com2.ReadFor("x", 2000, Pump), "x");
  }
  // Read after the inner block, because the file is written when the window ends.
  const std::string prm = TempDirectory::ReadAll(home.File("KORVANE.PRM"));
  ASSERT_EQ(prm.size(), 29u);
  // The port takes the last two of the 29 bytes, low byte first and counted from zero, so COM2 is
  // 1. The length has to be given because the text holds a zero byte, where a plain literal would
  // end.
  EXPECT_EQ(prm.substr(27), std::string("\x01\x00", 2)) << "COM2 at the next start";
}

TEST_F(KorvaneWindowTest, CaptureAndEchoCommandsFromTheMenu) {
  auto window = MakeWindow(home.File("no-such-tty"));
  questions.QueueFile(Utf8ToAnsi(home.File("sitzung.log")));
  window->Action(Command::CaptureFile)->trigger();
  EXPECT_EQ(questions.FileMasks().back(), "*.LOG");
  // Naming a file enables the item but does not start the capture; that takes the next trigger.
  ASSERT_TRUE(window->Action(Command::Capture)->isEnabled());
  window->Action(Command::Capture)->trigger();
  EXPECT_TRUE(window->State().Capture.Logging);
  EXPECT_TRUE(window->Action(Command::Capture)->isChecked());
  for (char c : std::string("captured\r")) {
    // The cast keeps a char above 0x7F from being taken as negative where char is signed.
    window->Terminal()->Session().ReceiveChar(static_cast<uint8_t>(c));
  }
  window->Action(Command::Capture)->trigger();
  EXPECT_FALSE(window->Action(Command::Capture)->isChecked());
  // The line ended with a carriage return alone, and the log gets the pair \r\n for it.
  EXPECT_EQ(TempDirectory::ReadAll(home.File("sitzung.log")), "captured\r\n");

  ASSERT_TRUE(window->Action(Command::LocalEcho)->isChecked());
  window->Action(Command::LocalEcho)->trigger();
  EXPECT_FALSE(session.LocalEcho);
  EXPECT_FALSE(window->Action(Command::LocalEcho)->isChecked());
}

TEST_F(KorvaneWindowTest, TheAnsiDisplayItemSwitchesTheTerminalAndIsKeptInTheProfile) {
  {
    // Each inner block is one run of the program: the window's end writes the profile and the next
    // window's set-up reads it.
    auto window = MakeWindow(home.File("no-such-tty"));
    QAction* item = window->Action(Command::AnsiDisplay);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isChecked()) << "the line display is the default";
    EXPECT_FALSE(window->Terminal()->AnsiDisplay());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(window->Terminal()->AnsiDisplay());
  }
  // The search includes the line end, so that a longer value beginning with ANSI would not pass.
  EXPECT_NE(TempDirectory::ReadAll(home.File("KORVANE.INI")).find("Terminal=ANSI\n"),
            std::string::npos);
  {
    auto window = MakeWindow(home.File("no-such-tty"));
    EXPECT_TRUE(window->Action(Command::AnsiDisplay)->isChecked());
    EXPECT_TRUE(window->Terminal()->AnsiDisplay());
    window->Action(Command::AnsiDisplay)->trigger();
    EXPECT_FALSE(window->Terminal()->AnsiDisplay());
  }
  EXPECT_NE(TempDirectory::ReadAll(home.File("KORVANE.INI")).find("Terminal=TTY\n"),
            std::string::npos);
}

TEST_F(KorvaneWindowTest, ADialledScriptWaitsForAWordInsideAColouredAnsiMenu) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  // The profile has to be there before the window is set up. It names one key only; the others
  // keep their defaults, so "ATE" is still sent.
  TempDirectory::WriteAll(home.File("KORVANE.INI"), "[Korvane]\nTerminal=ANSI\n");
  auto window = MakeWindow(modem.Device());
  ShowWithClientSize(*window, 640, 400);
  ASSERT_TRUE(window->Terminal()->AnsiDisplay());
  ASSERT_EQ(modem.ReadFor("ATE\r", 2000, Pump), "ATE\r");

  Script script;
  // The script has its word in ANSI, with \xFC for the umlaut, while the remote system sends \x81.
  // The match has to bridge both character sets and the colour change in the middle of the word.
  script.Append(std::make_unique<ScriptStatement>(StatementKind::WAITFOR, 0, "Hauptmen\xFC"));
  script.Append(std::make_unique<ScriptStatement>(StatementKind::PUTSTR, 0, "1"));
  // The file is saved as BOX.SCR in the home folder, and the session names it without its ending.
  ASSERT_TRUE(SaveScript(script, home.File("BOX.SCR")));
  session.SetScriptToRun("BOX");
  session.SetNumberToDial("0123");
  window->Send(DialNumber{});
  // Nothing is cleared in this test, so each read gives all that was received since the start, the
  // init string included.
  ASSERT_EQ(modem.ReadFor("ATE\rATDP0123\r", 2000, Pump), "ATE\rATDP0123\r");

  // The remote system: a menu in colours whose title changes colour inside the word, and
  // the question for the cursor's place.
  modem.Write(
      "CONNECT 2400\r\n\x1b[2J\x1b[H\x1b[1;37;44m\xC9\xCD\xCD\xCD\xBB\x1b[2;3H"
      "\x1b[33mHaupt\x1b[31mmen\x81\x1b[0m\x1b[6n\r\n");
  // The remote system puts the cursor at row 2, column 3. The nine letters of the word move it to
  // column 12, so the report is 2;12. The "1" of the script follows it.
  const std::string wanted = "ATE\rATDP0123\r\x1b[2;12R1\r";
  EXPECT_EQ(modem.ReadFor(wanted, 5000, Pump), wanted)
      << "the cursor report, then the script's answer";
  EXPECT_TRUE(session.Connected);
  // RowText counts from zero, so row 1 is the screen's second row, and the two leading blanks are
  // the columns before the cursor's start.
  EXPECT_EQ(window->Terminal()->Ansi().Screen().RowText(1, 0, 20), "  Hauptmenü");
}

// A script's DELAY does not stand the program still, on the real clock: during it received
// text is shown, the window paints, and a click on the hook indicator hangs up and ends the
// script, so what follows the DELAY never goes out.
TEST_F(KorvaneWindowTest, DuringAScriptsDelayTheProgramGoesOnAndTheHangUpEndsTheScript) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  // Declared before the window, which keeps using this clock up to its end.
  SystemClock realClock;
  auto window = MakeWindow(
      modem.Device(), {session, realClock, {home.Path(), home.File("KORVANE.INI")}, &questions});
  ShowWithClientSize(*window, 640, 400);
  ASSERT_EQ(modem.ReadFor("ATE\r", 2000, Pump), "ATE\r");
  Script script;
  // Far longer than the waits of this test together, so the script cannot get past the DELAY by
  // itself.
  script.Append(std::make_unique<ScriptStatement>(StatementKind::DELAY, 60000, std::nullopt));
  script.Append(std::make_unique<ScriptStatement>(StatementKind::PUTSTR, 0, "weiter"));
  ASSERT_TRUE(SaveScript(script, home.File("PAUSE.SCR")));
  session.SetScriptToRun("PAUSE");
  session.SetNumberToDial("0123");
  window->Send(DialNumber{});
  ASSERT_EQ(modem.ReadFor("ATE\rATDP0123\r", 2000, Pump), "ATE\rATDP0123\r");
  modem.Write("CONNECT 2400\r\n");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // No statement is current until the script has started, so the pointer is checked before
        // its kind.
        return session.CurrentStatement != nullptr &&
               session.CurrentStatement->Kind() == StatementKind::DELAY;
      },
      5000));

  ComInterior& terminal = *window->Terminal();
  modem.Write("Hallo\r\n");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // After "\r\n" the last line is the new, empty one, so the text is in the line before it.
        // The count is checked first to keep the index from going negative.
        return terminal.Lines().Count() > 1 &&
               terminal.Lines().Line(terminal.Lines().Count() - 2) == "Hallo";
      },
      5000))
      << "received text is shown during the DELAY";
  int paints = 0;
  // A filter sees the terminal's events before the terminal does. It returns false, so each paint
  // is counted and still carried out.
  struct PaintCount final : QObject {
    int& n;
    explicit PaintCount(int& count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      n += e->type() == QEvent::Paint;
      return false;
    }
  } counter(paints);
  terminal.installEventFilter(&counter);
  terminal.update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 5000)) << "the window paints";
  terminal.removeEventFilter(&counter);
  // This proves the point of the waits above: text and paint came while the DELAY had not ended.
  EXPECT_FALSE(session.StepDone) << "the DELAY still waits";

  IndicatorColumn* column = window->Indicators();
  QTest::mouseClick(column, Qt::LeftButton, {},
                    column->mapFrom(window->ClientArea(), QPoint(600, 340)));
  EXPECT_FALSE(session.OffHook);
  EXPECT_FALSE(session.Connected);
  EXPECT_EQ(session.ActiveScript, nullptr);
  EXPECT_TRUE(session.ScriptDone);
  // The read waits 300 for a word that must not come and gives all that was received, so the
  // comparison fails if the PUTSTR after the DELAY still runs.
  EXPECT_EQ(modem.ReadFor("weiter", 300, Pump), "ATE\rATDP0123\r");
}

TEST_F(KorvaneWindowTest, TheAboutDialogOpensAndOkClosesIt) {
  auto window = MakeWindow(home.File("no-such-tty"));
  bool shown = false;
  AnswerNextDialog([&](QDialog& dialog) {
    // Noted inside the answer and checked after the trigger, so that a dialog which never came
    // fails the test as well.
    shown = dialog.windowTitle() == "Info über Korvane";
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
  window->Action(Command::About)->trigger();
  EXPECT_TRUE(shown);
}

TEST_F(KorvaneWindowTest, TheTextUploadTypesTheFileIntoTheTerminal) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  ASSERT_EQ(modem.ReadFor("ATE\r", 2000, Pump), "ATE\r");
  // The file has \r\n at its line ends but the line gets \r alone: eight bytes in the file become
  // six on the wire.
  home.WriteFile("text.txt", {'a', 'b', '\r', '\n', 'c', 'd', '\r', '\n'});
  questions.QueueFile(home.File("text.txt"));
  window->Action(Command::SendTextFile)->trigger();
  EXPECT_EQ(questions.FileMasks().back(), "*.*");
  // The trigger returns only when the upload is over, so the flag and the item are already back.
  EXPECT_FALSE(window->State().UploadRunning);
  EXPECT_TRUE(window->Action(Command::SendTextFile)->isEnabled());
  // What was still queued goes out when the event loop comes back.
  EXPECT_EQ(modem.ReadFor("ATE\rab\rcd\r", 2000, Pump), "ATE\rab\rcd\r");
}

// With local echo on, an uploaded character is shown as a typed key is; a key typed while the
// view is scrolled back brings it to the newest lines and goes out. The user scrolls back with
// the wheel all through the upload: every byte still reaches the line.
TEST_F(KorvaneWindowTest, AnEchoedUploadSendsEveryByteWhileTheUserScrollsBack) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  auto window = MakeWindow(modem.Device());
  ShowWithClientSize(*window, 640, 300);
  ASSERT_EQ(modem.ReadFor("ATE\r", 2000, Pump), "ATE\r");
  // Without the echo the uploaded characters would not be shown, and the test would say nothing
  // about scrolling back.
  ASSERT_TRUE(session.LocalEcho);
  ComInterior& terminal = *window->Terminal();
  std::string lines;
  // These lines fill the view beyond its height, so that the wheel has somewhere to scroll from
  // the first turn.
  for (int i = 0; i < 60; ++i) lines += "remote " + std::to_string(i) + "\r\n";
  modem.Write(lines);
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminal.Lines().Count() > 60; }, 5000));

  std::string file;
  std::string sent;
  for (int i = 0; i < 200; ++i) {
    // The rows run from r1000 to r1199 and no two are alike, so a lost or doubled byte shows where
    // it happened. Each is five characters and a \r on the line, 1200 bytes in all.
    const std::string row = "r" + std::to_string(1000 + i);
    file += row + "\r\n";
    sent += row + "\r";
  }
  home.WriteFile("rows.txt", std::vector<uint8_t>(file.begin(), file.end()));
  questions.QueueFile(home.File("rows.txt"));
  int scrolledBack = 0;
  QTimer wheel;
  // A zero timer fires whenever the event loop turns, so the wheel turns come in between the
  // characters of the upload.
  QObject::connect(&wheel, &QTimer::timeout, [&] {
    const QPointF at(20, 20);
    // An angle of +120 is one notch of the wheel away from the user, which scrolls back.
    QWheelEvent event(at, terminal.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&terminal, &event);
    scrolledBack += !terminal.View().IsFollowing();
  });
  // It has to run before the trigger, which does not come back until the upload has ended.
  wheel.start(0);
  window->Action(Command::SendTextFile)->trigger();
  // The read stops by length, 4 bytes of "ATE\r" and 1200 of rows, and not by content, so that the
  // comparison can show a wrong byte.
  EXPECT_EQ(modem.ReadUntil([&](const std::string& r) { return r.size() >= 4 + sent.size(); }, 5000,
                            Pump),
            "ATE\r" + sent);
  wheel.stop();
  EXPECT_GT(scrolledBack, 100) << "the view was scrolled back during the upload";
  // The last \r has opened a new line, so the last row sent is the one before it.
  EXPECT_EQ(terminal.Lines().Line(terminal.Lines().Count() - 2), "r1199");
}

TEST_F(KorvaneWindowTest, DuringATransferTheMenuIsGreyedAndKeysInTheTerminalDoNotReachTheLine) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  std::vector<bool> enabledDuring;
  // Both start as the wrong outcome, so the test also fails if the transfer is never called.
  bool mayCloseDuring = true;
  bool hookDuring = true;
  // Declared empty before the links, because the transfer below captures it by reference; it is
  // filled in before the transfer can run.
  std::unique_ptr<KorvaneWindow> window;
  KorvaneWindow::Links links = Links();
  // Takes the transfer's place and does, while the window believes one is running, what a user or
  // a waiting message could do. Its results are kept in locals and checked after the command has
  // returned.
  links.transfer = [&](const std::string&, uint8_t, bool, TransferCallback callback,
                       TransferStopQuery) -> int16_t {
    for (Command c : {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive,
                      Command::Dial, Command::Directory, Command::HangUp}) {
      enabledDuring.push_back(window->Action(c)->isEnabled());
    }
    mayCloseDuring = window->close();
    // Nothing that writes to the line gets through: Alt+a and Alt+h, a click on the hook
    // indicator, a dial from the directory that was waiting for the event loop.
    window->RunCommand(CommandId(Command::OffHook));
    window->RunCommand(CommandId(Command::HangUp));
    IndicatorColumn* column = window->Indicators();
    QTest::mouseClick(column, Qt::LeftButton, {},
                      column->mapFrom(window->ClientArea(), QPoint(600, 340)));
    session.SetNumberToDial("0123");
    window->Send(DialNumber{});
    window->RunCommand(CommandId(Command::Dial));  // no dialog opens either
    hookDuring = session.OffHook || session.Dialling;
    // A key typed into the terminal window goes nowhere; Escape there stops the transfer.
    QTest::keyClick(window->Terminal(), Qt::Key_X);
    // The callback returns true as long as the transfer may go on. It must still do so after the
    // X, so that the stop after the next key can only come from Escape.
    if (!callback(PAKETO_PROGRESS_SYNCHRONISING)) return PAKETO_STOPPED;
    QTest::keyClick(window->Terminal(), Qt::Key_Escape);
    return callback(PAKETO_PROGRESS_SYNCHRONISING) ? PAKETO_SUCCESS : PAKETO_STOPPED;
  };
  window = MakeWindow(modem.Device(), std::move(links));
  ShowWithClientSize(*window, 640, 400);
  ASSERT_EQ(modem.ReadFor("ATE\r", 2000, Pump), "ATE\r");
  // Enables the item for hanging up, so that greying it during the transfer is a change and not
  // its usual state.
  window->RunCommand(CommandId(Command::OffHook));  // "&Verbindung abbrechen" enabled
  ASSERT_EQ(modem.ReadFor("ATE\rATH1\r", 2000, Pump), "ATE\rATH1\r");
  // Set back without a command, so the item stays enabled while the session counts as on the hook.
  // An OffHook seen during the transfer can then only come from the commands and the click in it.
  session.OffHook = false;
  questions.Clear();
  questions.QueueFile(home.File("out.bin"));
  window->Action(Command::XmodemSend)->trigger();

  EXPECT_EQ(enabledDuring, std::vector<bool>(6, false));
  EXPECT_FALSE(mayCloseDuring);
  EXPECT_FALSE(hookDuring);
  // The dial that arrived during the transfer is dropped and not kept for afterwards.
  EXPECT_TRUE(session.NumberToDial.empty());
  EXPECT_FALSE(session.TransferActive);
  // Afterwards every item is as its own rule has it.
  for (Command c : {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive,
                    Command::Dial, Command::Directory, Command::HangUp}) {
    EXPECT_TRUE(window->Action(c)->isEnabled()) << static_cast<int>(c);
  }
  // The result stays in the strip after the transfer has ended.
  EXPECT_EQ(window->Strip()->CurrentFields().status, "Status: Unterbrochen durch Benutzer");
  EXPECT_EQ(QApplication::focusWidget(), window->Terminal());
  // Waits for the X typed during the transfer and finds only what was sent before it.
  EXPECT_EQ(modem.ReadFor("x", 300, Pump), "ATE\rATH1\r");

  // Outside a transfer the terminal types again, Escape included.
  QTest::keyClick(window->Terminal(), Qt::Key_X);
  QTest::keyClick(window->Terminal(), Qt::Key_Escape);
  EXPECT_EQ(modem.ReadFor("x\x1B", 2000, Pump), "ATE\rATH1\rx\x1B");
}

TEST_F(KorvaneWindowTest, WhileADialAwaitsItsAnswerTheTransfersAreGreyedWhenTheMenuShows) {
  PseudoTerminal modem;
  ASSERT_TRUE(modem.Ok());
  int transfers = 0;
  KorvaneWindow::Links links = Links();
  links.transfer = [&](const std::string&, uint8_t, bool, TransferCallback, TransferStopQuery) {
    ++transfers;
    // The braces give the lambda an int16_t result, the type the link expects.
    return int16_t{PAKETO_SUCCESS};
  };
  auto window = MakeWindow(modem.Device(), std::move(links));
  ShowWithClientSize(*window, 640, 400);
  QMenu* popup = nullptr;
  // The menu is found by the item it holds, so the test does not depend on its title or its
  // position.
  for (QAction* a : window->menuBar()->actions()) {
    if (a->menu() && a->menu()->actions().contains(window->Action(Command::XmodemSend))) {
      popup = a->menu();
    }
  }
  ASSERT_NE(popup, nullptr);
  const auto transferItems = [&] {
    return std::vector<bool>{window->Action(Command::SendTextFile)->isEnabled(),
                             window->Action(Command::XmodemSend)->isEnabled(),
                             window->Action(Command::XmodemReceive)->isEnabled()};
  };

  session.SetNumberToDial("0123");
  window->Send(DialNumber{});  // dials: the modem's answer is awaited
  ASSERT_TRUE(session.Dialling);
  // No menu is opened here, so its signal is emitted by hand. The items are brought up to date at
  // this signal; the session's flag by itself does not touch them.
  emit popup->aboutToShow();
  EXPECT_EQ(transferItems(), std::vector<bool>(3, false));
  questions.QueueFile(home.File("in.bin"));
  window->RunCommand(CommandId(Command::XmodemReceive));  // arrives anyway: nothing
  EXPECT_EQ(transfers, 0);

  session.Dialling = false;  // the answer came (or a click ended the dial)
  emit popup->aboutToShow();
  EXPECT_EQ(transferItems(), std::vector<bool>(3, true));
  window->RunCommand(CommandId(Command::XmodemReceive));
  // Exactly one transfer: the command that came during the dial was dropped and not put off.
  EXPECT_EQ(transfers, 1);
}

// The terminal's settings of "&Einstellungen": "&UTF-8" switches the line's character set, with
// its check mark, and "Schri&ft..." offers the fixed-pitch faces and gives the terminal the one
// chosen; both start as the profile says and go back into it.
TEST_F(KorvaneWindowTest, TheCharacterSetAndTheFontComeFromTheProfileAndTheMenu) {
  // A fixed-pitch family by its own name (the font dialog names aliases its own way).
  QString family;
  // Takes the first fixed-pitch family the machine has, so the test needs no particular font
  // installed.
  for (const QString& f : QFontDatabase::families()) {
    if (QFontDatabase::isFixedPitch(f)) {
      family = f;
      break;
    }
  }
  ASSERT_FALSE(family.isEmpty());
  TempDirectory::WriteAll(
      home.File("KORVANE.INI"),
      "[Korvane]\nZeichensatz=UTF-8\nSchrift=" + family.toStdString() + "\nSchriftgröße=15\n");
  {
    auto window = MakeWindow(home.File("no-such-tty"));
    ComInterior& terminal = *window->Terminal();
    EXPECT_TRUE(window->Action(Command::Utf8)->isChecked());
    EXPECT_EQ(terminal.Session().Charset(), LineCharset::Utf8);
    EXPECT_EQ(terminal.TerminalFont().family(), family);
    EXPECT_EQ(terminal.TerminalFont().pointSize(), 15);

    // Starts as UTF-8 from the profile, so the trigger switches it off, and the profile read at
    // the end must say CP437.
    window->Action(Command::Utf8)->trigger();
    EXPECT_FALSE(window->Action(Command::Utf8)->isChecked());
    EXPECT_EQ(terminal.Session().Charset(), LineCharset::Oem);

    const int cellBefore = terminal.Ansi().CellHeight();
    AnswerNextDialog([&family](QDialog& dialog) {
      // The cast succeeds only if the window opens Qt's own font dialog, which the answer needs to
      // set a font in it.
      auto* fonts = qobject_cast<QFontDialog*>(&dialog);
      ASSERT_NE(fonts, nullptr);
      EXPECT_TRUE(fonts->testOption(QFontDialog::MonospacedFonts));
      EXPECT_EQ(fonts->currentFont().pointSize(), 15) << "it starts at the terminal's font";
      // Twice the point size of before, so that the cells clearly grow. AnswerNextDialog then
      // confirms the choice.
      fonts->setCurrentFont(QFont(family, 30));
    });
    window->Action(Command::FontChoice)->trigger();
    EXPECT_EQ(terminal.TerminalFont().pointSize(), 30);
    EXPECT_GT(terminal.Ansi().CellHeight(), cellBefore);
    EXPECT_GT(terminal.RowHeight(), 0);

    // Cancelled: the font stays.
    AnswerNextDialog([](QDialog& dialog) { dialog.reject(); });
    window->Action(Command::FontChoice)->trigger();
    EXPECT_EQ(terminal.TerminalFont().pointSize(), 30);
  }
  // Read after the inner block, when the window has written the profile back. The searches include
  // the line ends, so that a longer value does not pass.
  const std::string profile = TempDirectory::ReadAll(home.File("KORVANE.INI"));
  EXPECT_NE(profile.find("Zeichensatz=CP437\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("Schrift=" + family.toStdString() + "\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("Schriftgröße=30\n"), std::string::npos) << profile;
}

}  // namespace
}  // namespace korvane
