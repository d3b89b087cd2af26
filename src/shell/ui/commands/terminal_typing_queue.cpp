#include "shell/ui/commands/terminal_typing_queue.h"

#include <QCoreApplication>

#include "terminal/ui/com_interior.h"

namespace korvane {

void TerminalTypingQueue::HandlePendingEvents() {
  QCoreApplication::processEvents();
}

bool TerminalTypingQueue::Ready() {
  return terminal_.Session().ReadyForTyping();
}

void TerminalTypingQueue::WaitForEvents() {
  // The terminal's poll ticks at least ten times a second, so the wait always ends.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TerminalTypingQueue::PostTypedChar(uint8_t ch) {
  ComInterior* terminal = &terminal_;
  QMetaObject::invokeMethod(
      terminal, [terminal, ch] { terminal->TypeKey(ch); }, Qt::QueuedConnection);
}

}  // namespace korvane
