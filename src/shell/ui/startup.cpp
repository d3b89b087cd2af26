#include "shell/ui/startup.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "pictures.h"
#include "platform/comm_configuration.h"
#include "platform/message_pump.h"
#include "session/session_state.h"
#include "shell/ending_signals.h"
#include "shell/single_instance.h"
#include "shell/stale_saves.h"
#include "shell/start_configuration.h"
#include "shell/ui/dialog_ssh_questions.h"
#include "shell/ui/dialog_user_questions.h"
#include "shell/ui/korvane_window.h"
#include "shell/ui/script_windows.h"
#include "shell/ui/signal_ending.h"
#include "shell/ui/transfer_library.h"
#include "terminal/port_exit_procedure.h"
#include "terminal/run_port_choice.h"
#include "toolkit/dialog_style.h"
#include "toolkit/german_translation.h"

namespace korvane {

void PumpQtEventsOnce() {
  QCoreApplication::processEvents();
}

std::unique_ptr<QWidget> ShowStartupPicture(Clock& clock) {
  const QPixmap picture = pictures::Load("1234", QSize(215, 219));
  auto window = std::make_unique<QLabel>();
  // Not kept above other windows: a message shown during the start (the port's) must come
  // above the picture, and the main window covers it when it opens.
  window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setObjectName(QStringLiteral("StartupPicture"));
  window->setPixmap(picture);
  window->setFixedSize(picture.size());
  window->move(kStartupPictureX, kStartupPictureY);
  window->show();

  // Let the window system map and paint the picture before the wait, which handles nothing.
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) break;
  }
  window->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  WaitMilliseconds(clock, kStartupPictureMilliseconds);
  return window;
}

int RunKorvane(int argc, char** argv, const RunOptions& options) {
  // Whatever way the program ends, an open port is closed. The ending signals are taken over
  // on top of that, before anything else, so that an end asked for at any moment of the run
  // comes within two seconds.
  SessionState session;
  PortExitProcedure exitProcedure(session);
  EndingSignals endingSignals;

  QApplication app(argc, argv);
  UseProgramStyle();
  InstallGermanTranslation(app);
  QApplication::setApplicationName(QString::fromUtf8(KorvaneWindow::kTitle));
  QApplication::setQuitOnLastWindowClosed(false);

  // An end asked for by a signal saves the files at once, closes the main window without
  // asking and leaves every event loop; every dialog is closed. (Not QCoreApplication::quit,
  // which a window that refuses to close, the script monitor's, would call off.) Before the
  // main window exists, the start ends at its next step instead.
  KorvaneWindow* main = nullptr;
  SignalEnding ending(endingSignals, [&main] {
    if (main == nullptr) return;
    main->SaveFilesNow();
    main->CloseWithoutQuery();
    QCoreApplication::exit(0);
  });

  // The folders, the profile and the ports are worked out once, from the environment and
  // KORVANE.INI; the comm driver, which the transfer library shares, is given its part, with
  // the dialogs that answer the built-in modem's SSH questions. --home stands before
  // KORVANE_HOME.
  StartEnvironment environment = ReadStartEnvironment();
  if (!options.home.empty()) environment.folders.korvaneHome = options.home;
  StartConfiguration start = WorkOutStartConfiguration(environment);
  const auto sshQuestions = std::make_shared<DialogSshQuestions>();
  start.comm.modem.ssh.questions = sshQuestions;
  SetCommConfiguration(start.comm);
  // The questions go with the windows' thread: a port opened afterwards asks nobody.
  struct ForgetQuestions {
    ~ForgetQuestions() {
      CommConfiguration configuration = GetCommConfiguration();
      configuration.modem.ssh.questions.reset();
      SetCommConfiguration(std::move(configuration));
    }
  } forgetQuestions;
  const MainWindowFiles& files = start.files;

  // Only one copy per program folder: a second one on the same folder says so and ends without
  // touching anything.
  std::optional<SingleInstanceLock> lock =
      SingleInstanceLock::Acquire(SingleInstanceLockPath(files.programDirectory));
  if (!lock) {
    std::fprintf(stderr, "korvane: another Korvane runs on the program folder %s\n",
                 files.programDirectory.c_str());
    DialogUserQuestions questions;
    questions.MessageBox("Korvane läuft bereits!", "Achtung", MB_OK | MB_ICONEXCLAMATION, false);
    return 0;
  }

  // The busy waits (the start-up picture, a script's DELAY, the hang-up's guard times) end
  // early once an end is asked for.
  SystemClock clock([&endingSignals] { return endingSignals.Requested(); });
  // What saves of an earlier run that was killed left behind goes, now that no other copy
  // works in these folders and before this one saves anything.
  RemoveStaleSaves(files);

  std::unique_ptr<QWidget> picture = ShowStartupPicture(clock);

  {
    KorvaneWindow::Links links{session, clock, files};
    links.editor = ScriptEditorFactory(files.programDirectory);
    links.monitor = ScriptMonitorFactory();
    links.run = RunPortChoice{options.portNumber, options.device, options.rate};
    auto window = std::make_unique<KorvaneWindow>(std::move(links));
    main = window.get();
    sshQuestions->SetOwner(main);
    // The main window has had its questions answered when it closes: the loop ends without
    // QApplication::quit, which would close every window once more and let the script editor
    // ask again, after the main window had gone.
    QObject::connect(
        main, &KorvaneWindow::Closed, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);

    // An end asked for while the start still runs leaves the set-up or the event loop
    // unstarted; the window is then destroyed in order as at every end.
    if (!endingSignals.Requested()) window->SetUp();
    picture.reset();

    TransferLibrary transfer;
    const MessagePumpHook previousHook = SetMessagePumpHook(&PumpQtEventsOnce);
    if (!endingSignals.Requested()) {
      // Without a window manager a maximised window keeps its own size; taking the screen's
      // free area first gives the same picture either way.
      if (QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
      window->showMaximized();
      app.exec();
    }
    SetMessagePumpHook(previousHook);
    // The main window goes first (profile, phone directory, capture file, then the terminal
    // window with the port parameters); the transfer library is released after it. A signal
    // from now on only closes the dialogs its end might show.
    main = nullptr;
    window.reset();
  }
  return 0;
}

}  // namespace korvane
