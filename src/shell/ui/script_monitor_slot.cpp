/*
 * Keeps at most one monitor window through a guarded pointer. Because window_ is a QPointer, a
 * monitor destroyed elsewhere reads as null here, so it is neither pointed at nor deleted twice.
 */
#include "shell/ui/script_monitor_slot.h"

namespace korvane {

namespace {
constexpr QPoint kMonitorPlace(350, 100);
constexpr QSize kMonitorSize(220, 270);
}  // namespace

ScriptMonitorSlot::ScriptMonitorSlot(QWidget& parent, Factory factory)
    : parent_(parent), factory_(std::move(factory)) {}

void ScriptMonitorSlot::OpenScriptMonitor(Script& script) {
  // Goes before the factory checks, so the old monitor disappears even when no new one can be
  // made.
  CloseScriptMonitor();
  if (!factory_.open) return;
  QWidget* monitor = factory_.open(parent_, script);
  if (monitor == nullptr) return;
  // A window of its own, owned by the main window (kept above it, minimised with it).
  if (!monitor->isWindow()) monitor->setWindowFlags(monitor->windowFlags() | Qt::Tool);
  monitor->setWindowTitle(QStringLiteral("Skript"));
  monitor->move(kMonitorPlace);
  monitor->resize(kMonitorSize);
  window_ = monitor;
  monitor->show();
}

void ScriptMonitorSlot::PointScriptMonitorAt(int16_t topIndex) {
  // Without a monitor or a pointAt function the call does nothing.
  if (window_ && factory_.pointAt) factory_.pointAt(*window_, topIndex);
}

void ScriptMonitorSlot::CloseScriptMonitor() {
  if (window_) delete window_.data();
  window_ = nullptr;
}

}  // namespace korvane
