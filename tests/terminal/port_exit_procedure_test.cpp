#include "terminal/port_exit_procedure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/comm_device.h"
#include "session/session_state.h"
#include "support/idle_comm_device.h"
#include "support/scripted_comm_device.h"

namespace korvane {
namespace {

// A device that says on stderr when it is closed, so the parent of a dying test process can
// see that the exit procedure ran.
class AnnouncingDevice final : public testing::IdleCommDevice {
 public:
  ~AnnouncingDevice() override {
    const char text[] = "port closed\n";
    [[maybe_unused]] ssize_t n = write(2, text, sizeof(text) - 1);
  }
  int NativeHandle() const override { return handle_; }

  int handle_ = -1;
};

// The descriptor the device stands on, and a handler that runs after the exit procedure's and
// says whether the descriptor was closed.
int device_handle = -1;

void ReportClosedHandle(int signal) {
  if (fcntl(device_handle, F_GETFD) == -1) {
    const char text[] = "port closed\n";
    [[maybe_unused]] ssize_t n = write(2, text, sizeof(text) - 1);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The session of the dying test process; it lives until the process ends.
SessionState dying_session;

void OpenAnnouncingPort(bool opened) {
  auto device = std::make_unique<AnnouncingDevice>();
  int fds[2];
  if (pipe(fds) == 0) device_handle = device->handle_ = fds[1];
  dying_session.CommId = AttachCommDevice(std::move(device));
  dying_session.PortOpened = opened;
  // Kept to the end of the process, as the program keeps its own. (Made after this static
  // holder, the procedure's exit handler runs before the holder goes.)
  static std::optional<PortExitProcedure> procedure;
  procedure.emplace(dying_session);
}

TEST(PortExitProcedureDeathTest, ClosesAnOpenPortAtExit) {
  EXPECT_EXIT(
      {
        OpenAnnouncingPort(true);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "port closed");
}

TEST(PortExitProcedureDeathTest, ClosesAnOpenPortOnAFatalSignal) {
  EXPECT_EXIT(
      {
        // Installed first, so the exit procedure hands the signal on to it after closing.
        std::signal(SIGTERM, ReportClosedHandle);
        OpenAnnouncingPort(true);
        std::raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "port closed");
}

TEST(PortExitProcedure, ClosesOnlyAPortMarkedOpen) {
  SessionState session;
  auto script = std::make_shared<testing::ScriptedCommDevice::Script>();
  session.CommId = testing::ScriptedCommDevice::Attach(script);
  ClosePortAtExit(session);
  EXPECT_FALSE(script->closed);

  session.PortOpened = true;
  ClosePortAtExit(session);
  EXPECT_TRUE(script->closed);
  EXPECT_FALSE(session.PortOpened);
}

}  // namespace
}  // namespace korvane
