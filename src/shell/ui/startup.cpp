#include "shell/ui/startup.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QLabel>
#include <QWindow>

#include "pictures.h"
#include "platform/message_pump.h"
#include "platform/program_paths.h"
#include "session/session_state.h"
#include "shell/single_instance.h"
#include "shell/stale_saves.h"
#include "shell/ui/dialog_user_questions.h"
#include "shell/ui/korvane_window.h"
#include "shell/ui/script_windows.h"
#include "shell/ui/signal_ending.h"
#include "shell/ui/transfer_library.h"
#include "terminal/port_exit_procedure.h"
#include "toolkit/dialog_style.h"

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

int RunKorvane(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(new DialogStyle);  // the application owns it
  QApplication::setApplicationName(QString::fromUtf8(KorvaneWindow::kTitle));
  QApplication::setQuitOnLastWindowClosed(false);

  // Only one copy per user: the second one says so and ends without touching anything.
  std::optional<SingleInstanceLock> lock = SingleInstanceLock::Acquire(SingleInstanceLockPath());
  if (!lock) {
    DialogUserQuestions questions;
    questions.MessageBox("Korvane läuft bereits!", "Achtung", MB_OK | MB_ICONEXCLAMATION, false);
    return 0;
  }

  SessionState session;
  SystemClock clock;
  const MainWindowFiles files{ResolveProgramDirectory(), ProfilePath()};
  // What saves of an earlier run that was killed left behind goes, now that no other copy
  // works in these folders and before this one saves anything.
  RemoveStaleSaves(files);

  std::unique_ptr<QWidget> picture = ShowStartupPicture(clock);

  // Whatever way the program ends, an open port is closed. The three ending signals are then
  // taken over for the orderly end below.
  PortExitProcedure exitProcedure(session);

  {
    KorvaneWindow::Links links{session, clock, files};
    links.editor = ScriptEditorFactory();
    links.monitor = ScriptMonitorFactory();
    auto window = std::make_unique<KorvaneWindow>(std::move(links));
    KorvaneWindow* main = window.get();
    // An end asked for while the set-up still runs (its port message may be open) leaves
    // the event loop unstarted; the window is then destroyed in order as at every end.
    // Before the event loop runs, a quit would not end the loop of an open dialog, so the
    // dialogs are closed here.
    bool ended = false;
    SignalEnding ending([main, &ended] {
      ended = true;
      main->CloseWithoutQuery();
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
          dialog->reject();
      }
    });
    QObject::connect(main, &KorvaneWindow::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    window->SetUp();
    picture.reset();

    TransferLibrary transfer;
    const MessagePumpHook previousHook = SetMessagePumpHook(&PumpQtEventsOnce);
    if (!ended) {
      // Without a window manager a maximised window keeps its own size; taking the screen's
      // free area first gives the same picture either way.
      if (QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
      window->showMaximized();
      app.exec();
    }
    SetMessagePumpHook(previousHook);
    // The main window goes first (profile, phone directory, capture file, then the terminal
    // window with the port parameters); the transfer library is released after it.
    window.reset();
  }
  return 0;
}

}  // namespace korvane
