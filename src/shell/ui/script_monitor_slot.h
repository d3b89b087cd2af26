// The main window's place for the one script monitor: the small window "Skript" that shows the
// running script. The runner opens it when a script starts, points it at the running statement
// and closes it; the received-character pipeline closes it when a dial fails. The window itself
// comes from a factory (the script windows make it); without one no monitor is shown.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "script/script_monitor.h"

namespace korvane {

class ScriptMonitorSlot final : public ScriptMonitor {
 public:
  // Makes the monitor window for a script (parented to `parent`), and moves its list so that a
  // statement is in its first row.
  struct Factory {
    std::function<QWidget*(QWidget& parent, Script& script)> open;
    std::function<void(QWidget& monitor, int16_t topIndex)> pointAt;
  };

  // The monitor is a window of its own beside the main window `parent`.
  ScriptMonitorSlot(QWidget& parent, Factory factory);

  // The window gets the title "Skript", the place (350, 100) and the size 220 x 270 and is
  // shown; an earlier monitor goes first.
  void OpenScriptMonitor(Script& script) override;
  void PointScriptMonitorAt(int16_t topIndex) override;
  // Destroys the monitor, whose destruction announces ScriptKilled.
  void CloseScriptMonitor() override;

  // ScriptKilled: the monitor has gone.
  void Forget() { window_ = nullptr; }
  QWidget* Window() const { return window_.data(); }

 private:
  QWidget& parent_;
  Factory factory_;
  QPointer<QWidget> window_;
};

}  // namespace korvane
