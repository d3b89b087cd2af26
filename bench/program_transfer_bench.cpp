// Whether a transfer started from the korvane program is as fast as the transfer library on
// its own: the program handles its window events while the library waits (the terminal's
// timer, the status strip redrawn for every block), and that may not cost the rate.
//
//   program_transfer_bench [--size KB] [--runs N] [--with-purge] [--all-cpus]   (with DISPLAY set,
//                          e.g. under xvfb-run)
//
// Each way runs --runs times in turns, over a pseudo-terminal line with lrzsz on its far end
// (through a socket, see LrzszOnLine): the library alone (TRANSFER with no
// event pump), and the running program driven through its "&Übertragung" menu. The rate is
// taken on the line, from the first byte the transferring side sent to the last byte either
// way; the median of the runs is printed with the ratio program / library and the CPU time
// per MB of each (the whole process of each). The library alone runs in a process of its own,
// forked for each run, so that in both ways the bench's process holds only the far end's relay.
// lrzsz runs with its input purge after each ACK taken out, on both ways alike (the shim of
// transfer_bench, preloaded into lrzsz only, never into the program); --with-purge runs it as
// it is. The bench keeps itself and everything it starts on two CPUs (--all-cpus: anywhere),
// so that both ways meet the same placement by the scheduler; beside the rates it prints how
// long the line's side and lrzsz each took to answer a block. The figures are figures, not a
// verdict: the exit code is 0 whenever the bench ran.
// The comm driver's header before Xlib's, whose macro Status would break it.
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "platform/comm_configuration.h"
#include "terminal/serial_link.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"

// The helpers that bring Xlib in, after the program's headers.
#include "support/e2e/lrzsz_on_line.h"
#include "support/e2e/started_program.h"
#include "support/e2e/transfer_menu.h"
#include "support/e2e/x_desktop.h"

#include <X11/Xlib.h>

#ifndef KORVANE_PROGRAM_PATH
#define KORVANE_PROGRAM_PATH ""
#endif

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::LrzszOnLine;

constexpr int kTransferMs = 120000;

struct Run {
  bool ok = false;
  double seconds = 0;  // on the line
  double cpu = 0;      // seconds
  // Medians, in microseconds, of how long the line's side took to answer lrzsz, and lrzsz the
  // line's side (see LrzszOnLine::LineSideAnswers).
  double lineSideAnswer = 0;
  double lrzszAnswer = 0;
};

// CPU seconds of a process (all its threads), from /proc/PID/stat.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : stat.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (fields.size() < 13) return 0;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;  // utime, stime
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The far end's command for one way: rx -c receiving what is sent, or sx sending `name`.
std::vector<std::string> Peer(bool send, const std::string& name) {
  return send ? std::vector<std::string>{"rx", "-c", name} : std::vector<std::string>{"sx", name};
}

// Waits until sx is ready to send (it says so), so that neither way counts its start-up on
// the line, nor a start request it was not there to hear. rx needs no wait: it starts the
// transfer itself.
void WaitUntilReady(const LrzszOnLine& peer, bool send) {
  if (!send) {
    e2e::WaitFor([&] { return peer.Log().find("receive command now") != std::string::npos; }, 5000);
  }
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// How many CPUs the bench and everything it starts share (see ShareCpus).
constexpr int kSharedCpus = 2;

// Keeps the calling thread, and so every thread and process started from it afterwards, to
// the first `count` CPUs it may use; returns how many that are (0: left as it was). Left to
// themselves, the scheduler placed lrzsz and the bridge differently in the two ways: lrzsz took
// three times as long to answer a block beside the library alone as beside the program, which
// made the rates differ for a reason that lies in neither.
int ShareCpus(int count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  cpu_set_t shared;
  CPU_ZERO(&shared);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &shared);
    ++taken;
  }
  if (taken == 0 || sched_setaffinity(0, sizeof shared, &shared) != 0) return 0;
  return taken;
}

// The answer times the bridge saw during a run.
void NoteAnswers(const LrzszOnLine& peer, Run& run) {
  run.lineSideAnswer = Median(peer.LineSideAnswers());
  run.lrzszAnswer = Median(peer.LrzszAnswers());
}

// One byte over a pipe, both ways between the bench and the library's process.
bool Signal(int fd) {
  const char b = 1;
  return write(fd, &b, 1) == 1;
}
bool Await(int fd) {
  char b = 0;
  return read(fd, &b, 1) == 1;
}

// The library's process: opens the line's port as the program sets it up at its first start
// (no KORVANE.PRM), says so, and runs the transfer once told to. Its exit code is 0 when the
// transfer succeeded.
[[noreturn]] void LibraryProcess(bool send, const std::string& folder, const std::string& device,
                                 int ready, int go) {
  korvane::CommConfiguration ports = korvane::GetCommConfiguration();
  ports.devices[1] = device;
  korvane::SetCommConfiguration(ports);
  const int16_t port =
      OpenComm("COM2", korvane::SerialLink::kReceiveQueue, korvane::SerialLink::kTransmitQueue);
  if (port < 0) _exit(2);
  DeviceBlock block{};
  GetCommState(port, &block);
  block.BaudRate = 2400;
  block.ByteSize = 8;
  block.Parity = 0;
  block.StopBits = 0;
  SetCommState(&block);
  if (!Signal(ready) || !Await(go)) _exit(2);
  const int16_t result =
      TRANSFER((folder + "mine.bin").c_str(), static_cast<uint8_t>(port), send ? 1 : 0, 0, nullptr);
  CloseComm(port);
  _exit(result == PAKETO_SUCCESS ? 0 : 1);
}

// The library alone on a line of its own, in a process of its own as the program is: the
// bench's process keeps only the far end's relay in both ways.
Run LibraryWay(bool send, const std::string& folder, const std::string& content) {
  e2e::PtyLine line;
  if (!line.Ok()) return {};
  std::filesystem::remove(folder + "peer.bin");
  std::filesystem::remove(folder + "mine.bin");
  if (!send) std::ofstream(folder + "peer.bin", std::ios::binary) << content;
  if (send) std::ofstream(folder + "mine.bin", std::ios::binary) << content;
  int ready[2], go[2];
  if (pipe(ready) != 0) return {};
  if (pipe(go) != 0) {
    close(ready[0]);
    close(ready[1]);
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    LibraryProcess(send, folder, line.Device(), ready[1], go[0]);
  }
  close(ready[1]);
  close(go[0]);
  Run run;
  bool reaped = false;
  if (child > 0 && Await(ready[0])) {
    LrzszOnLine peer(line.Master(), Peer(send, "peer.bin"), folder);
    WaitUntilReady(peer, send);
    const bool started = Signal(go[1]);
    int status = 0;
    rusage usage{};
    reaped = started && wait4(child, &status, 0, &usage) == child;
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = peer.EndedWell(kTransferMs) && reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.seconds = peer.LineSeconds();
    NoteAnswers(peer, run);
  }
  if (child > 0 && !reaped) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(ready[0]);
  close(go[1]);
  run.ok = run.ok && ReadFile(folder + (send ? "peer.bin" : "mine.bin")) == content;
  return run;
}

// The running program, through its menu.
Run ProgramWay(bool send, const std::string& folder, const std::string& content, int line,
               Display* display, const e2e::XTest& xtest, Window window, pid_t pid) {
  std::filesystem::remove(folder + "peer.bin");
  std::filesystem::remove(folder + "mine.bin");
  if (!send) std::ofstream(folder + "peer.bin", std::ios::binary) << content;
  if (send) std::ofstream(folder + "mine.bin", std::ios::binary) << content;
  Run run;
  std::unique_ptr<LrzszOnLine> peer;
  const double cpu0 = ProcessCpu(pid);
  const bool chosen = e2e::RunTransferMenuCommand(
      display, xtest, window, send ? e2e::kXmodemSendItem : e2e::kXmodemReceiveItem,
      folder + "mine.bin", [&] {
        peer = std::make_unique<LrzszOnLine>(line, Peer(send, "peer.bin"), folder);
        WaitUntilReady(*peer, send);
      });
  run.ok = chosen && peer && peer->EndedWell(kTransferMs);
  e2e::Sleep(300);  // the program's own end of the transfer
  run.cpu = ProcessCpu(pid) - cpu0;
  if (peer) {
    run.seconds = peer->LineSeconds();
    NoteAnswers(*peer, run);
  }
  peer.reset();
  run.ok = run.ok && ReadFile(folder + (send ? "peer.bin" : "mine.bin")) == content;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  size_t kilobytes = 300;
  int runs = 5;
  bool purge = false;
  bool allCpus = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      kilobytes = std::strtoul(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--with-purge") == 0) {
      purge = true;
    } else if (std::strcmp(argv[i], "--all-cpus") == 0) {
      allCpus = true;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--size KB] [--runs N] [--with-purge] [--all-cpus]   (with DISPLAY set)\n"
          "  lrzsz runs with its input purge neutralised by the LD_PRELOAD shim %s\n"
          "  (see transfer_bench --help); --with-purge runs it unchanged\n"
          "  The bench, the program, the library's process and lrzsz share %d CPUs, so that\n"
          "  both ways meet the same placement; --all-cpus lets them run anywhere\n",
          argv[0], KORVANE_NO_PURGE_SHIM, kSharedCpus);
      return 2;
    }
  }
  // Before any thread or process is started: they all inherit it.
  const int cpus = allCpus ? 0 : ShareCpus(kSharedCpus);
  Display* display = XOpenDisplay(nullptr);
  XSetErrorHandler(&e2e::IgnoreXError);
  e2e::XTest xtest;
  if (display == nullptr || !xtest.Load() || !korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "program_transfer_bench: needs an X display with XTest, sx and rx\n");
    return 2;
  }

  char folderTemplate[] = "/tmp/korvane-transfer-bench-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) return 2;
  const std::string folder = std::string(folderTemplate) + "/";
  mkdir((folder + "files").c_str(), 0700);
  mkdir((folder + "run").c_str(), 0700);
  std::mt19937 random(7);
  std::string content(kilobytes * 1024 / 128 * 128, '\0');
  for (char& b : content) b = static_cast<char>(random() & 0xFF);

  e2e::PtyLine programLine;
  e2e::StartedProgram korvane(
      KORVANE_PROGRAM_PATH,
      {"KORVANE_HOME=" + folder + "files/", "KORVANE_COM1=" + programLine.Device(),
       "XDG_RUNTIME_DIR=" + folder + "run", "QT_QPA_PLATFORM=xcb"});
  Window window = 0;
  e2e::WaitFor([&] { return (window = e2e::FindWindow(display, "Korvane")) != 0; }, 20000);
  if (window == 0 || !programLine.Ok()) {
    std::fprintf(stderr, "program_transfer_bench: the program did not start\n");
    return 2;
  }
  programLine.ReadFor("ATE\r", 5000);  // its init string, out of the way
  e2e::Sleep(500);
  // The program has started: from now on only lrzsz is started, and it inherits the preload.
  if (!purge) setenv("LD_PRELOAD", KORVANE_NO_PURGE_SHIM, 1);

  std::printf(
      "%zu KB over a pseudo-terminal line to and from lrzsz (%s), %d runs each (median);\n"
      "the bench, the program, the library's process and lrzsz on %s\n\n",
      content.size() / 1024, purge ? "as it is" : "its input purge neutralised", runs,
      cpus > 0 ? (std::to_string(cpus) + " shared CPUs").c_str() : "any CPU");
  std::printf("%-22s %12s %12s %8s %16s %16s\n", "way", "library KB/s", "program KB/s", "ratio",
              "library CPU s/MB", "program CPU s/MB");
  for (const bool send : {true, false}) {
    std::vector<double> libraryRate, programRate, libraryCpu, programCpu, ratios;
    std::vector<double> libraryAnswer, programAnswer, answerRatios, lrzszBesideLibrary,
        lrzszBesideProgram;
    int failures = 0;
    for (int r = 0; r < runs; ++r) {
      const Run library = LibraryWay(send, folder, content);
      const Run program = ProgramWay(send, folder, content, programLine.Master(), display, xtest,
                                     window, korvane.Pid());
      const double megabytes = static_cast<double>(content.size()) / (1024.0 * 1024.0);
      for (const auto& [run, rate, cpu] : {std::tuple{&library, &libraryRate, &libraryCpu},
                                           std::tuple{&program, &programRate, &programCpu}}) {
        if (!run->ok || run->seconds <= 0) {
          ++failures;
          continue;
        }
        rate->push_back(static_cast<double>(content.size()) / 1024.0 / run->seconds);
        cpu->push_back(run->cpu / megabytes);
      }
      // The ratio of the two runs side by side.
      if (library.ok && program.ok && library.seconds > 0 && program.seconds > 0)
        ratios.push_back(library.seconds / program.seconds);
      if (library.ok && program.ok && library.lineSideAnswer > 0 && program.lineSideAnswer > 0) {
        libraryAnswer.push_back(library.lineSideAnswer);
        programAnswer.push_back(program.lineSideAnswer);
        answerRatios.push_back(library.lineSideAnswer / program.lineSideAnswer);
        lrzszBesideLibrary.push_back(library.lrzszAnswer);
        lrzszBesideProgram.push_back(program.lrzszAnswer);
      }
    }
    const double lib = Median(libraryRate), prog = Median(programRate);
    std::printf("%-22s %12.1f %12.1f %8.3f %16.3f %16.3f%s\n",
                send ? "send to rx -c" : "receive from sx", lib, prog, lib > 0 ? prog / lib : 0,
                Median(libraryCpu), Median(programCpu),
                failures > 0 ? ("   (" + std::to_string(failures) + " failed runs)").c_str() : "");
    if (!ratios.empty()) {
      std::printf("%-22s ratio of each pair of runs: median %.3f, range %.3f - %.3f\n", "",
                  Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
    }
    if (!answerRatios.empty()) {
      std::printf(
          "%-22s answer per block on the line's side, median us: library %.1f, program "
          "%.1f;\n%-22s   as a rate ratio (library / program) %.3f, range %.3f - %.3f\n",
          "", Median(libraryAnswer), Median(programAnswer), "", Median(answerRatios),
          *std::min_element(answerRatios.begin(), answerRatios.end()),
          *std::max_element(answerRatios.begin(), answerRatios.end()));
      std::printf(
          "%-22s lrzsz's answer per block, median us: beside the library %.1f, beside "
          "the program %.1f\n",
          "", Median(lrzszBesideLibrary), Median(lrzszBesideProgram));
    }
  }
  std::printf(
      "\ngoal: ratio within 0.95 - 1.05 (the same path, with and without the program). The rate\n"
      "is one block and its answer after another: lrzsz's own answer counts in it as much as\n"
      "the line's side, and it is printed apart; the line's side's answer is what the program\n"
      "adds to the library.\n");

  e2e::Focus(display, xtest, window);
  e2e::Tap(display, xtest, XK_d, XK_Alt_L);
  e2e::Sleep(300);
  e2e::Tap(display, xtest, XK_b);
  if (!korvane.Exited(15000)) korvane.Kill();
  XCloseDisplay(display);
  std::filesystem::remove_all(folder);
  return 0;
}
