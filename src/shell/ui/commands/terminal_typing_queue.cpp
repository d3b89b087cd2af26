#include "shell/ui/commands/terminal_typing_queue.h"

#include <QCoreApplication>

#include "terminal/ui/com_interior.h"

namespace korvane {

void TerminalTypingQueue::HandlePendingEvents() {
  QCoreApplication::processEvents();
}

void TerminalTypingQueue::PostTypedChar(uint8_t ch) {
  ComInterior* terminal = &terminal_;
  QMetaObject::invokeMethod(
      terminal, [terminal, ch] { terminal->TypeKey(ch); }, Qt::QueuedConnection);
}

}  // namespace korvane
