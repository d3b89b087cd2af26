// Starts the real korvane program on an X display (Xvfb) with one end of a pseudo-terminal
// line as COM1 and lrzsz on the other end, and works the "&Übertragung" menu from the
// outside: "XModem/CRC &senden" to rx -c, "XModem/CRC &empfangen" from sx, Escape during the
// handshake of a receive and of a send, and "&Textdatei senden". The files must arrive exactly, the
// upload's bytes in order with the pause of each line feed before its carriage return, and the
// status strip must show the result of each transfer: the test reads the strip by drawing each
// status text it may show with the same font and finding the best match.
//
// Usage: korvane_transfer_test <path of korvane> [leak suppressions]   (with DISPLAY set)
// Qt before Xlib, whose macros (Bool, Status, None) would break Qt's headers.
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/lrzsz_on_line.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/strip_reader.h"
#include "support/e2e/transfer_menu.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"
#include "transfer/lrzsz.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::Focus;
using e2e::LrzszOnLine;
using e2e::PtyLine;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::StripReader;
using e2e::WaitFor;
using e2e::XTest;
using Clock = std::chrono::steady_clock;

constexpr int kTransferMs = 60000;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

std::string ReadFile(const std::string& path) {
  return korvane::testing::TempDirectory::ReadAll(path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  korvane::testing::TempDirectory::WriteAll(path, bytes);
}

// Sample bytes, a whole number of blocks so that XMODEM's padding adds nothing.
std::string SampleFile(size_t blocks, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(blocks * 128, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// One byte the program wrote to the line, and when the test read it.
struct Arrival {
  char byte;
  Clock::time_point at;
};

// Takes what the line's far end holds now, waiting up to `ms` for the first byte.
std::vector<Arrival> Drain(int fd, int ms) {
  std::vector<Arrival> got;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, got.empty() ? ms : 50) > 0) {
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) got.push_back({buf[i], Clock::now()});
  }
  return got;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  if (!korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "sx and rx are needed\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);  // the fonts the program draws with, on the same display
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& folder = place.Folder();

  PtyLine line;
  if (!line.Ok()) return 2;
  const int far = line.Master();
  StartedProgram korvane(program, place.Environment(line.Device(), argc == 3 ? argv[2] : nullptr));

  std::string init;
  WaitFor(
      [&] {
        for (const Arrival& a : Drain(far, 100)) init += a.byte;
        return init.find("ATE\r") != std::string::npos;
      },
      15000);
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0 && init == "ATE\r", "the program runs on the line");
  if (window == 0) return 1;
  Sleep(500);
  const StripReader strip({"Status: Erfolgreich übertragen", "Status: Zeitüberschreitung",
                           "Status: Unterbrochen durch Benutzer",
                           "Status: Fehler beim Zugriff auf Datei", "Status: Synchronisieren...",
                           "Status: XModem CRC"});

  const auto runCommand = [&](KeySym item, const std::string& path,
                              const std::function<void()>& whileAsked = {}) {
    return e2e::RunTransferMenuCommand(display, xtest, window, item, path, whileAsked);
  };
  const auto stripSays = [&](const std::string& text, int ms) {
    std::string seen;
    WaitFor([&] { return (seen = strip.Read(display, window)) == text; }, ms, 200);
    return seen;
  };

  // "XModem/CRC senden" to rx -c.
  {
    const std::string content = SampleFile(40, 1);
    WriteFile(folder + "out.bin", content);
    std::unique_ptr<LrzszOnLine> rx;
    Check(runCommand(e2e::kXmodemSendItem, folder + "out.bin",
                     [&] {
                       rx = std::make_unique<LrzszOnLine>(
                           far, std::vector<std::string>{"rx", "-c", "got.bin"}, folder);
                     }),
          "\"XModem/CRC senden\" takes the file");
    Check(rx && rx->EndedWell(kTransferMs), "rx -c ends well");
    Check(ReadFile(folder + "got.bin") == content, "rx -c received the file exactly");
    const std::string seen = stripSays("Status: Erfolgreich übertragen", 5000);
    Check(seen == "Status: Erfolgreich übertragen", "the strip says so (read: \"" + seen + "\")");
  }

  // "XModem/CRC empfangen" from sx.
  {
    const std::string content = SampleFile(33, 2);
    WriteFile(folder + "source.bin", content);
    LrzszOnLine sx(far, {"sx", "source.bin"}, folder);
    Check(runCommand(e2e::kXmodemReceiveItem, folder + "in.bin"),
          "\"XModem/CRC empfangen\" takes the name");
    Check(sx.EndedWell(kTransferMs), "sx ends well");
    const std::string seen = stripSays("Status: Erfolgreich übertragen", 5000);
    Check(seen == "Status: Erfolgreich übertragen", "the strip says so (read: \"" + seen + "\")");
    Check(ReadFile(folder + "in.bin") == content, "the file from sx arrived exactly");
  }

  // Escape during the handshake of a receive and of a send nobody answers: it acts in the
  // middle of the wait. The time from the key to the first byte of the abort sequence (NAK) on
  // the line is printed, for a rough figure.
  for (const bool send : {false, true}) {
    const std::string what = send ? "a send" : "a receive";
    Drain(far, 100);
    if (send) WriteFile(folder + "nobody.bin", SampleFile(2, 3));
    Check(runCommand(send ? e2e::kXmodemSendItem : e2e::kXmodemReceiveItem, folder + "nobody.bin"),
          what + " waits for the other side");
    Sleep(1500);
    Focus(display, xtest, window);
    Drain(far, 10);
    const auto pressed = Clock::now();
    e2e::Tap(display, xtest, XK_Escape);
    std::vector<Arrival> after;
    WaitFor(
        [&] {
          for (const Arrival& a : Drain(far, 10)) after.push_back(a);
          return std::count_if(after.begin(), after.end(),
                               [](const Arrival& a) { return a.byte == 0x15; }) >= 4;
        },
        20000, 1);
    const auto nak =
        std::find_if(after.begin(), after.end(), [](const Arrival& a) { return a.byte == 0x15; });
    Check(nak != after.end(), "Escape during " + what + " sends the abort sequence");
    if (nak != after.end()) {
      std::printf(
          "Escape during the handshake of %s: the abort sequence began %lld ms after the key\n",
          what.c_str(),
          static_cast<long long>(
              std::chrono::duration_cast<std::chrono::milliseconds>(nak->at - pressed).count()));
    }
    const std::string seen = stripSays("Status: Unterbrochen durch Benutzer", 20000);
    Check(seen == "Status: Unterbrochen durch Benutzer",
          "the strip says so (read: \"" + seen + "\")");
    Sleep(500);
    Drain(far, 200);
  }

  // "Textdatei senden": the bytes in order, each line feed a pause before the carriage return.
  {
    WriteFile(folder + "text.txt", "ab\r\ncd\r\n");
    // The far end is read all along, so each byte's time is the time it came.
    std::vector<Arrival> got;  // the reader's until it is joined
    std::thread reader([&] {
      const auto end = Clock::now() + std::chrono::seconds(15);
      while (got.size() < 6 && Clock::now() < end) {
        for (const Arrival& a : Drain(far, 20)) got.push_back(a);
      }
    });
    Check(runCommand(e2e::kSendTextFileItem, folder + "text.txt"),
          "\"Textdatei senden\" takes the file");
    reader.join();
    std::string bytes;
    for (const Arrival& a : got) bytes += a.byte;
    Check(bytes == "ab\rcd\r",
          "the upload sends \"ab CR cd CR\" (got " + std::to_string(bytes.size()) + " bytes)");
    if (got.size() >= 6) {
      const auto pause =
          std::chrono::duration_cast<std::chrono::milliseconds>(got[2].at - got[1].at);
      Check(pause.count() >= 90, "a line's carriage return comes after the pause (" +
                                     std::to_string(pause.count()) + " ms)");
    }
  }

  // The end.
  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");

  XCloseDisplay(display);
  return g_checks.Finish();
}
