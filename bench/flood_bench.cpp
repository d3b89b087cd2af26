// How fast the running korvane program takes received text, and what that costs, beside a
// reference terminal (xterm running picocom) measured in the same run on the same display.
//
//   flood_bench [--size MB] [--idle S] [--timeout S] [--program PATH] [--no-reference]
//               [--flow-control] [--ansi] [--display :N] [--runs N] [--no-modem-idle]
//               [--paste MB]
//
// Each of --runs runs (default 5) floods the program and then the reference, each started
// afresh; the end prints the median and the range over the runs of the rates, of their ratio,
// of the CPU time per MB (the terminal alone, and with the X server) and of the typed key's
// time to the line. The idle figures are taken in the first run, and once more with the
// program's built-in modem connected to a local port the bench listens on (left out with
// --no-modem-idle). Last, --paste MB (default 1, 0 leaves it out) of text lines are pasted into
// the program from a clipboard the bench owns: every byte must reach the line in order, and the
// window must answer a _NET_WM_PING within 50 ms all the while. The windows are found by their
// names anywhere in the window tree, so the bench works under a window manager too; xterm gets 80 x
// 25 cells.
//
// The program starts with a fresh home folder, so its port has the settings of a first start
// (no flow control: what its receive queue cannot hold is dropped and the port reports an
// error). --flow-control gives it a parameter file with XON/XOFF input flow control instead,
// so that it holds the line back while it is busy and takes the flood whole at its own pace.
//
// --ansi floods bulletin-board screens instead of plain lines (clears, colour changes, cursor
// moves, boxes of code page 437 line characters, blocks and shades), and the program starts
// with its ANSI display ("Terminal=ANSI" in its KORVANE.INI); xterm shows the same stream.
//
// Each terminal gets a fresh pseudo-terminal pair whose slave is its serial line. The bench
// starts its own Xvfb (found on PATH), or with --display uses that display instead, for
// example the one xvfb-run provides (xvfb-run -a sh -c 'flood_bench --display "$DISPLAY"'; the
// X server's CPU time is not shown then). It starts the terminal and waits until it is ready
// (korvane: its init string on the line and its window "Korvane" shown; the reference: its
// window shown and picocom holding the line open), then:
//
// - idle: measures the terminal's CPU time and its wake-ups (voluntary and involuntary context
//   switches of all its threads) over --idle seconds with nothing arriving;
// - flood: a writer thread writes --size MB (MB = 2^20 bytes) of 80-column printable lines
//   ended by CR LF into the pty master with blocking writes, so the pty holds it back while the
//   terminal is busy. Halfway through (the flood, or the time limit if that comes first), a key
//   is typed into the terminal's window with XTest and the time until that character arrives
//   on the master is taken; five times a second the window's terminal area is grabbed to see
//   that it repaints, and (korvane) whether the port message "Fehler" has appeared.
//
// The rate runs from the first byte written to the moment the pty is empty after the last one
// was accepted: the writer has finished and the slave's input queue (FIONREAD on the slave,
// which the bench keeps open and never reads) has stayed empty for a while, so nothing the pty
// still held at the end is left out. The CPU time per MB is taken over the flood and the
// terminal's own tail, until its CPU time stops growing and its terminal area stops changing
// (what it had read but not yet shown); the rate with that tail is printed too.
// After --timeout seconds the flood is cut off and what had been taken so far is reported.
//
// The figures are figures, not a verdict: the exit code is 0 whenever the bench ran, 2 when it
// could not run (no display, no XTest, a terminal that did not start).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "flood_parameters.h"
#include "flood_text.h"
#include "support/e2e/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#ifndef KORVANE_PROGRAM_PATH
#define KORVANE_PROGRAM_PATH ""
#endif

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::Focus;
using e2e::IgnoreXError;
using e2e::Sleep;
using e2e::Tap;
using e2e::WaitFor;
using e2e::XTest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr size_t kWriteChunk = 4096;  // one blocking write; small so progress is seen often
constexpr int kSampleEveryMs = 200;   // grabs of the window during the flood
// How long the slave's input queue must stay empty to count the pty as drained: between the
// master and that queue the pty keeps a buffer of its own that FIONREAD does not count, which
// the kernel moves on within microseconds while the queue has room; 50 ms leaves room for a
// late worker on a busy machine.
constexpr int kEmptyForMs = 50;
constexpr char kReferenceTitle[] = "korvane-flood-reference";
constexpr KeySym kTypedKey = XK_q;
constexpr char kTypedChar = 'q';

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- Processes ------------------------------------------------------------------------------

// CPU time (user + system, all threads, in clock ticks) of one process, from /proc/PID/stat.
std::optional<long long> CpuTicks(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // After the command come the state (field 3) ... utime (14) and stime (15).
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

double CpuSeconds(const std::vector<pid_t>& pids) {
  static const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  long long sum = 0;
  for (pid_t pid : pids) sum += CpuTicks(pid).value_or(0);
  return static_cast<double>(sum) / ticks;
}

// Voluntary and involuntary context switches of all threads of the processes: how often they
// were woken (or put off the CPU).
long long ContextSwitches(const std::vector<pid_t>& pids) {
  long long sum = 0;
  for (pid_t pid : pids) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::istringstream status(ReadFile(task.path().string() + "/status"));
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
          sum += std::atoll(line.substr(line.find(':') + 1).c_str());
        }
      }
    }
  }
  return sum;
}

// The first process whose parent is `parent` and whose command is `command`, or -1.
pid_t ChildNamed(pid_t parent, const std::string& command) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::istringstream status(ReadFile(entry.path().string() + "/status"));
    std::string line, comm;
    pid_t ppid = -1;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) comm = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("PPid:", 0) == 0) ppid = std::atoi(line.substr(5).c_str());
    }
    if (ppid == parent && comm == command) return std::atoi(name.c_str());
  }
  return -1;
}

// Whether the process (not necessarily a child of the bench) still runs: it exists and has
// not ended waiting for its parent to see it.
bool Alive(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
         stat[close + 2] != 'X';
}

// Whether the process has the file `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(fd.path(), linkError).string() == path) return true;
  }
  return false;
}

// The processes the bench has started (or, picocom, found) and not yet seen end: the ones to
// end should the bench have to stop early.
std::vector<pid_t> g_running;

void Forget(pid_t pid) {
  g_running.erase(std::remove(g_running.begin(), g_running.end(), pid), g_running.end());
}

struct Child {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  bool Running() {
    if (pid <= 0) return false;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      Ended();
      return false;
    }
    return true;
  }
  // SIGTERM, then SIGKILL when it has not ended in `ms`.
  void Stop(int ms = 10000) {
    if (!Running()) return;
    kill(pid, SIGTERM);
    if (WaitFor([&] { return !Running(); }, ms)) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    Ended();
  }
  void Ended() {
    Forget(pid);
    pid = -1;
    ended = true;
  }
  std::string Describe() const {
    if (!ended) return pid > 0 ? "running" : "not started";
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "running";
  }
};

// Starts `argv` with `environment` added, its output going to `log`; `keepFd` stays open.
Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& log, int keepFd = -1) {
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    // Ended with the bench, should it be stopped before it stops its children itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    // Nothing of the bench's own descriptors (the pty master above all) leaks into the child.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keepFd) close(fd);
    }
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (child.pid > 0) g_running.push_back(child.pid);
  return child;
}

bool OnPath(const std::string& command) {
  const char* path = getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    dir += '/';
    dir += command;
    if (access(dir.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// --- X display --------------------------------------------------------------------------------

// The first viewable window named `title` anywhere in the tree below `under`: under a window
// manager a program's window is a child of the manager's frame, not of the root.
Window FindNamedBelow(Display* d, Window under, const std::string& title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    if (e2e::WindowName(d, children[i]) == title && !e2e::IsSplash(d, children[i])) {
      found = children[i];
    } else {
      found = FindNamedBelow(d, children[i], title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

Window FindNamed(Display* d, const std::string& title) {
  return FindNamedBelow(d, DefaultRootWindow(d), title);
}

// The X server the bench started, and the folder to remove, for XConnectionLost.
pid_t g_server = -1;
std::string g_folder;

// A broken connection to the X server ends the bench (Xlib allows nothing else): it says what
// became of the server and ends what it started first.
int XConnectionLost(Display*) {
  std::string server;
  int status = 0;
  if (g_server > 0 &&
      WaitFor([&] { return waitpid(g_server, &status, WNOHANG) == g_server; }, 1000)) {
    server =
        WIFSIGNALED(status)
            ? " (the X server ended by signal " + std::to_string(WTERMSIG(status)) + ")"
            : " (the X server ended with exit code " + std::to_string(WEXITSTATUS(status)) + ")";
    Forget(g_server);
  }
  std::fprintf(stderr, "flood_bench: the connection to the X server broke%s\n", server.c_str());
  for (pid_t pid : g_running) kill(pid, SIGTERM);
  Sleep(500);
  for (pid_t pid : g_running) kill(pid, SIGKILL);
  if (!g_folder.empty()) {
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
  }
  std::fflush(stdout);
  _exit(2);
}

// A hash of the window's terminal area: below the menu bar, left of the scroll bar and above
// the status strip, at most 600 x 370 pixels. Nullopt when the window cannot be grabbed.
std::optional<uint64_t> AreaHash(Display* d, Window w) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w, &attributes)) return std::nullopt;
  const int top = std::min(30, attributes.height / 4);
  const int width = std::min(attributes.width - 60, 600);
  const int height = std::min(attributes.height - 30 - top, 370);
  if (width <= 0 || height <= 0) return std::nullopt;
  XImage* image = XGetImage(d, w, 0, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  uint64_t hash = 1469598103934665603ull;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
  for (size_t i = 0; i < bytes; ++i) {
    hash = (hash ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ull;
  }
  XDestroyImage(image);
  return hash;
}

// Our own Xvfb, on a display number it picks itself (-displayfd), so no other server is in
// the way; -noreset keeps it up between the terminals.
struct XServer {
  Child child;
  std::string display;

  bool Start(const std::string& log) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    child = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset"},
                  {}, log, fds[1]);
    close(fds[1]);
    std::string number;
    const auto end = Clock::now() + milliseconds(15000);
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 100};
      if (poll(&p, 1, 100) <= 0) {
        if (!child.Running()) break;
        continue;
      }
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      child.Stop(2000);
      return false;
    }
    display = ":";
    display += number.substr(0, number.find('\n'));
    return true;
  }
};

// --- The line ---------------------------------------------------------------------------------

struct Pty {
  int master = -1;
  int slave = -1;  // kept open by the bench only to look at the slave's input queue
  std::string device;

  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    device = ptsname(master);
    slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return slave >= 0;
  }
  // Bytes written to the master that the terminal has not read yet.
  int Queued() const {
    int n = 0;
    return ioctl(slave, FIONREAD, &n) == 0 ? n : -1;
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// Collects what the terminal writes to the line, with the time each piece arrived.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~LineReader() {
    stop_ = true;
    thread_.join();
  }
  size_t Size() {
    std::lock_guard lock(mutex_);
    return received_.size();
  }
  bool Contains(const std::string& what) {
    std::lock_guard lock(mutex_);
    return received_.find(what) != std::string::npos;
  }
  std::string Text() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // When the character `c` first arrived at or after offset `from`.
  std::optional<Clock::time_point> Arrival(char c, size_t from) {
    std::lock_guard lock(mutex_);
    const size_t at = received_.find(c, from);
    if (at == std::string::npos) return std::nullopt;
    // The piece that holds offset `at` is the first one that ends after it.
    const auto piece =
        std::upper_bound(ends_.begin(), ends_.end(), at,
                         [](size_t offset, const std::pair<size_t, Clock::time_point>& p) {
                           return offset < p.first;
                         });
    if (piece == ends_.end()) return std::nullopt;
    return piece->second;
  }

 private:
  void Run() {
    char buf[4096];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (!(p.revents & POLLIN)) {
        Sleep(10);
        continue;
      }
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) continue;
      const auto now = Clock::now();
      std::lock_guard lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
      ends_.emplace_back(received_.size(), now);
    }
  }

  const int fd_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::vector<std::pair<size_t, Clock::time_point>> ends_;  // end offset of each piece, time
  std::thread thread_;
};

void NoAction(int) {}

// Writes the text into the pty master with blocking writes, as fast as the pty takes it. Stop()
// interrupts a write that is held back (a signal without SA_RESTART makes it return).
class FloodWriter {
 public:
  FloodWriter(int fd, const std::string& text) : fd_(fd), text_(text) {
    struct sigaction action {};
    action.sa_handler = NoAction;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, nullptr);
    thread_ = std::thread([this] { Run(); });
  }
  ~FloodWriter() {
    Stop();
    thread_.join();
  }
  void Stop() {
    stop_ = true;
    while (!done_) {
      pthread_kill(thread_.native_handle(), SIGUSR1);
      Sleep(5);
    }
  }
  size_t Written() const { return written_; }
  bool Done() const { return done_; }
  bool Failed() const { return failed_; }
  Clock::time_point Start() const { return start_; }

 private:
  void Run() {
    int flags = fcntl(fd_, F_GETFL);
    fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    start_ = Clock::now();
    size_t at = 0;
    while (at < text_.size() && !stop_) {
      const size_t n = std::min(kWriteChunk, text_.size() - at);
      const ssize_t w = write(fd_, text_.data() + at, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        failed_ = true;
        break;
      }
      at += static_cast<size_t>(w);
      written_ = at;
    }
    done_ = true;
  }

  const int fd_;
  const std::string& text_;
  std::atomic<bool> stop_{false}, done_{false}, failed_{false};
  std::atomic<size_t> written_{0};
  Clock::time_point start_{};
  std::thread thread_;
};

// --- One terminal -------------------------------------------------------------------------------

struct Options {
  double megabytes = 20;
  double idleSeconds = 5;
  double timeoutSeconds = 600;
  std::string program = KORVANE_PROGRAM_PATH;
  bool reference = true;
  bool flowControl = false;   // the program's port with XON/XOFF input flow control
  bool ansi = false;          // bulletin-board screens, the program in its ANSI display
  std::string display;        // empty: start an Xvfb of our own
  int runs = 5;               // floods of each terminal, taking turns
  bool modemIdle = true;      // the idle figures with the built-in modem connected, too
  double pasteMegabytes = 1;  // the paste into the program; 0: none
};

struct Figures {
  bool ran = false;
  std::string failure;  // why it could not run
  double idleCpuPercent = -1;
  double idleWakeups = -1;
  double idleSeconds = 0;
  size_t offered = 0;     // bytes of the flood
  size_t taken = 0;       // bytes the terminal read off the line
  double seconds = 0;     // first byte to the pty drained (or the cut-off)
  double cpu = 0;         // seconds, the terminal, flood and tail
  double serverCpu = -1;  // seconds, the X server over the same time (our own only)
  double tail = 0;        // seconds the terminal stayed busy after the last byte
  bool timedOut = false;
  bool writeFailed = false;
  std::optional<double> keyMs;  // typed key to the line
  bool keyTyped = false;
  int samples = 0, changes = 0;            // grabs of the terminal area, and how many differed
  bool changedByEnd = false;               // the area differs after the flood from before it
  std::optional<double> errorAtMegabytes;  // the port message appeared, after so much
  bool survived = true;
  std::string ended;  // how it ended, when it did not survive
  std::string log;    // the tail of its output, when something went wrong
};

class Target {
 public:
  virtual ~Target() = default;
  virtual std::string Name() const = 0;
  // Starts the terminal on `pty`; false with `why` when it did not get ready.
  virtual bool Start(Pty& pty, LineReader& line, Display* d, std::string& why) = 0;
  virtual Window MainWindow() const = 0;
  virtual std::vector<pid_t> Pids() const = 0;
  virtual bool Running() = 0;
  virtual std::string HowEnded() const = 0;
  // Whether the terminal shows a port error now.
  virtual bool PortError(Display*) { return false; }
  virtual void Stop() = 0;
  virtual std::string Log() const = 0;
};

std::string Tail(const std::string& text, size_t lines) {
  size_t at = text.size();
  while (lines-- > 0 && at > 0) {
    at = text.rfind('\n', at - 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(at == text.size() ? at : at + 1);
}

// The line display's rows are two pixels taller than the ANSI display's cells: 25 of them.
constexpr int kLineRowsExtra = 25 * 2;

// Gives the window the size (without a window manager it keeps what it is given; with one, the
// manager may refuse a maximised window) and waits until it has it.
bool ResizeTo(Display* d, Window w, int width, int height) {
  // A window manager keeps a maximised window at the screen's size: it is asked to let go.
  XEvent state{};
  state.xclient.type = ClientMessage;
  state.xclient.window = w;
  state.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  state.xclient.format = 32;
  state.xclient.data.l[0] = 0;  // remove
  state.xclient.data.l[1] =
      static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  state.xclient.data.l[2] =
      static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  state.xclient.data.l[3] = 1;  // from an application
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &state);
  XSync(d, False);
  XMoveResizeWindow(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, False);
  const bool sized = WaitFor(
      [&] {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.width == width && a.height == height;
      },
      5000);
  Sleep(300);  // the program lays its window out anew
  return sized;
}

class Korvane : public Target {
 public:
  Korvane(std::string program, std::string folder, std::string display, bool flowControl, bool ansi)
      : program_(std::move(program)),
        folder_(std::move(folder)),
        display_(std::move(display)),
        flow_control_(flowControl),
        ansi_(ansi) {}
  std::string Name() const override { return "korvane"; }
  // The window's size once it has shown, the one at which the ANSI display has 80 x 25 cells
  // (SizeForCells); the line display gets the extra height of its taller rows. 0: as it starts.
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  bool Start(Pty& pty, LineReader& line, Display* d, std::string& why) override {
    const std::string home = folder_ + "/home/", runtime = folder_ + "/run";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    if (flow_control_ && !WriteFlowControlParameters(home)) {
      why = "its port parameters could not be written";
      return false;
    }
    if (ansi_) {
      std::ofstream profile(home + "KORVANE.INI", std::ios::binary);
      profile << "[Korvane]\nTerminal=ANSI\n";
      if (!profile) {
        why = "its profile could not be written";
        return false;
      }
    }
    log_ = folder_ + "/korvane.log";
    child_ = Spawn({program_},
                   {"KORVANE_HOME=" + home, "KORVANE_COM1=" + pty.device,
                    "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display_},
                   log_);
    if (!WaitFor([&] { return line.Contains("ATE\r") || !child_.Running(); }, 30000) ||
        !child_.Running()) {
      why = "its init string did not arrive on the line (" + HowEnded() + ")";
      return false;
    }
    if (!WaitFor([&] { return (window_ = FindNamed(d, "Korvane")) != 0 || !child_.Running(); },
                 30000) ||
        window_ == 0) {
      why = "its window \"Korvane\" was not shown (" + HowEnded() + ")";
      return false;
    }
    if (width_ > 0 && !ResizeTo(d, window_, width_, ansi_ ? height_ : height_ + kLineRowsExtra)) {
      why = "its window could not be given the size of 80 x 25 cells";
      return false;
    }
    return true;
  }
  Window MainWindow() const override { return window_; }
  std::vector<pid_t> Pids() const override { return {child_.pid}; }
  bool Running() override { return child_.Running(); }
  std::string HowEnded() const override { return child_.Describe(); }
  bool PortError(Display* d) override { return FindNamed(d, "Fehler") != 0; }
  void Stop() override { child_.Stop(); }
  std::string Log() const override { return ReadFile(log_); }

 private:
  const std::string program_, folder_, display_;
  const bool flow_control_;
  const bool ansi_;
  int width_ = 0, height_ = 0;
  std::string log_;
  Child child_;
  Window window_ = 0;
};

// xterm running picocom as a plain pass-through: no local echo (its default), no escape
// character, no mappings (its default), no lock file, no flow control, no reset at the end.
class Reference : public Target {
 public:
  Reference(std::string folder, std::string display)
      : folder_(std::move(folder)), display_(std::move(display)) {}
  std::string Name() const override { return "xterm+picocom"; }

  bool Start(Pty& pty, LineReader&, Display* d, std::string& why) override {
    log_ = folder_ + "/reference.log";
    xterm_ = Spawn({"xterm",   "-T",        kReferenceTitle, "-n",          kReferenceTitle,
                    "-fn",     "fixed",     "-geometry",     "80x25+0+0",   "+sb",
                    "-ut",     "-e",        "picocom",       "--baud",      "115200",
                    "--flow",  "n",         "--databits",    "8",           "--parity",
                    "n",       "--noreset", "--nolock",      "--no-escape", "--quiet",
                    pty.device},
                   {"DISPLAY=" + display_}, log_);
    if (!WaitFor(
            [&] { return (window_ = FindNamed(d, kReferenceTitle)) != 0 || !xterm_.Running(); },
            30000) ||
        window_ == 0) {
      why = "the xterm window was not shown (" + HowEnded() + ")";
      return false;
    }
    if (!WaitFor(
            [&] {
              if (picocom_ <= 0) {
                picocom_ = ChildNamed(xterm_.pid, "picocom");
                if (picocom_ > 0) g_running.push_back(picocom_);
              }
              return (picocom_ > 0 && HasOpen(picocom_, pty.device)) || !xterm_.Running();
            },
            30000) ||
        !xterm_.Running()) {
      why = "picocom did not open the line (" + HowEnded() + ")";
      return false;
    }
    return true;
  }
  Window MainWindow() const override { return window_; }
  std::vector<pid_t> Pids() const override { return {xterm_.pid, picocom_}; }
  bool Running() override { return xterm_.Running() && picocom_ > 0 && kill(picocom_, 0) == 0; }
  std::string HowEnded() const override { return "xterm " + xterm_.Describe(); }
  void Stop() override {
    xterm_.Stop();
    // xterm hangs up picocom's terminal; should picocom linger, it is ended too.
    if (picocom_ > 0) {
      if (!WaitFor([&] { return !Alive(picocom_); }, 3000)) kill(picocom_, SIGKILL);
      Forget(picocom_);
    }
  }
  std::string Log() const override { return ReadFile(log_); }

 private:
  const std::string folder_, display_;
  std::string log_;
  Child xterm_;
  pid_t picocom_ = -1;
  Window window_ = 0;
};

// Waits until the terminal is done with what it had read when the line ran empty: its CPU
// time has grown by no more than one clock tick over `quietMs`, and its terminal area has not
// changed over that time either (at most `limitMs`). Returns how long it was still busy, to
// the step of the sampling.
double WaitUntilQuiet(const std::vector<pid_t>& pids, Display* d, Window w, int quietMs,
                      int limitMs) {
  static const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  constexpr int kStepMs = 20;
  constexpr int kGrabEvery = 5;  // steps: the area is grabbed every 100 ms
  const auto start = Clock::now();
  std::vector<std::pair<Clock::time_point, double>> samples{{start, CpuSeconds(pids)}};
  std::optional<uint64_t> lastHash = AreaHash(d, w);
  Clock::time_point lastChange = start;
  for (int step = 1; Clock::now() - start < milliseconds(limitMs); ++step) {
    Sleep(kStepMs);
    const auto now = Clock::now();
    samples.emplace_back(now, CpuSeconds(pids));
    if (step % kGrabEvery == 0) {
      std::optional<uint64_t> hash = AreaHash(d, w);
      if (hash && lastHash && *hash != *lastHash) lastChange = now;
      if (hash) lastHash = hash;
    }
    // The newest sample at least quietMs old.
    auto old = std::find_if(samples.rbegin(), samples.rend(),
                            [&](const auto& s) { return now - s.first >= milliseconds(quietMs); });
    if (old != samples.rend() && samples.back().second - old->second <= tick * 1.5 &&
        now - lastChange >= milliseconds(quietMs)) {
      return std::max(0.0, Seconds(std::max(old->first, lastChange) - start));
    }
  }
  return Seconds(Clock::now() - start);
}

Figures Measure(Target& target, const Options& options, const std::string& text, Display* d,
                const XTest& xtest, pid_t server) {
  Figures f;
  f.offered = text.size();
  Pty pty;
  if (!pty.Open()) {
    f.failure = "no pseudo-terminal";
    return f;
  }
  LineReader line(pty.master);
  std::string why;
  if (!target.Start(pty, line, d, why)) {
    f.failure = why;
    f.log = Tail(target.Log(), 10);
    target.Stop();
    return f;
  }
  f.ran = true;
  const Window window = target.MainWindow();
  const std::vector<pid_t> pids = target.Pids();
  Sleep(1000);  // let the start-up settle before the idle figures

  // Idle: the port open, nothing arriving (the first run only).
  if (options.idleSeconds > 0) {
    const double cpu0 = CpuSeconds(pids);
    const long long switches0 = ContextSwitches(pids);
    const auto t0 = Clock::now();
    Sleep(static_cast<int>(options.idleSeconds * 1000));
    f.idleSeconds = Seconds(Clock::now() - t0);
    f.idleCpuPercent = (CpuSeconds(pids) - cpu0) / f.idleSeconds * 100;
    f.idleWakeups = static_cast<double>(ContextSwitches(pids) - switches0) / f.idleSeconds;
  }

  Focus(d, xtest, window);
  const std::optional<uint64_t> before = AreaHash(d, window);
  std::optional<uint64_t> lastHash = before;

  // The flood.
  const double cpu0 = CpuSeconds(pids);
  const double server0 = server > 0 ? CpuSeconds({server}) : 0;
  size_t keyFrom = 0;
  Clock::time_point keyAt{}, end{};
  auto nextSample = Clock::now() + milliseconds(kSampleEveryMs);
  bool empty = false;  // the pty has been empty since emptySince
  Clock::time_point emptySince{};
  {
    FloodWriter writer(pty.master, text);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options.timeoutSeconds));
    const auto halfway = deadline - std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options.timeoutSeconds / 2));
    for (;;) {
      const auto now = Clock::now();
      // Halfway: through the flood, or through the time it may take when that comes first.
      if (!f.keyTyped && (writer.Written() >= text.size() / 2 || now >= halfway)) {
        keyFrom = line.Size();
        keyAt = Clock::now();
        Tap(d, xtest, kTypedKey);
        f.keyTyped = true;
      }
      if (f.keyTyped && !f.keyMs) {
        if (auto arrived = line.Arrival(kTypedChar, keyFrom)) {
          f.keyMs = Seconds(*arrived - keyAt) * 1000;
        }
      }
      if (now >= nextSample) {
        nextSample = now + milliseconds(kSampleEveryMs);
        if (auto hash = AreaHash(d, window)) {
          ++f.samples;
          if (lastHash && *hash != *lastHash) ++f.changes;
          lastHash = hash;
        }
        if (!f.errorAtMegabytes && target.PortError(d)) {
          f.errorAtMegabytes = static_cast<double>(writer.Written()) / kMegabyte;
        }
        if (!target.Running()) {
          f.survived = false;
          writer.Stop();
          end = Clock::now();
          break;
        }
      }
      if (writer.Done()) {
        f.writeFailed = writer.Failed();
        const int queued = pty.Queued();
        if (queued == 0 || f.writeFailed) {
          if (!empty) emptySince = now;
          empty = true;
          if (now - emptySince >= milliseconds(kEmptyForMs) || f.writeFailed) {
            end = emptySince;
            break;
          }
        } else {
          empty = false;
        }
      }
      if (now >= deadline) {
        f.timedOut = true;
        writer.Stop();
        end = Clock::now();
        break;
      }
      Sleep(1);
    }
    // Cut off, the pty may still hold a few KB in its own buffer beyond the slave's input
    // queue; at sizes that take long enough to be cut off they do not count.
    const int queued = std::max(pty.Queued(), 0);
    f.taken = writer.Written() > static_cast<size_t>(queued) ? writer.Written() - queued : 0;
    f.seconds = Seconds(end - writer.Start());
  }

  // The tail: what the terminal had read but not yet handled, then the last figures.
  if (!f.timedOut && f.survived) f.tail = WaitUntilQuiet(pids, d, window, 300, 30000);
  if (auto hash = AreaHash(d, window)) f.changedByEnd = before && *hash != *before;
  f.cpu = CpuSeconds(pids) - cpu0;
  if (server > 0) f.serverCpu = CpuSeconds({server}) - server0;
  if (f.keyTyped && !f.keyMs) {
    WaitFor([&] { return line.Arrival(kTypedChar, keyFrom).has_value(); }, 5000);
    if (auto arrived = line.Arrival(kTypedChar, keyFrom)) {
      f.keyMs = Seconds(*arrived - keyAt) * 1000;
    }
  }
  if (!f.errorAtMegabytes && target.PortError(d)) {
    f.errorAtMegabytes = static_cast<double>(f.taken) / kMegabyte;
  }
  if (f.survived && !target.Running()) f.survived = false;
  if (!f.survived) f.ended = target.HowEnded();
  if (!f.survived || f.errorAtMegabytes) f.log = Tail(target.Log(), 10);
  target.Stop();
  return f;
}

// --- Report -----------------------------------------------------------------------------------

std::string Number(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// A figure with enough digits to be read at any size.
std::string Figure(double value) {
  const double magnitude = std::abs(value);
  if (magnitude >= 100) return Number(value, 1);
  if (magnitude >= 1) return Number(value, 2);
  if (magnitude >= 0.01) return Number(value, 4);
  return Number(value, 6);
}

double Rate(const Figures& f) {
  return f.seconds > 0 ? static_cast<double>(f.taken) / kMegabyte / f.seconds : 0;
}

double CpuPerMegabyte(const Figures& f) {
  return f.taken > 0 ? f.cpu / (static_cast<double>(f.taken) / kMegabyte) : 0;
}

void PrintRow(const std::string& label, const std::vector<std::string>& cells) {
  std::printf("%-34s", label.c_str());
  for (const std::string& cell : cells) std::printf(" %18s", cell.c_str());
  std::printf("\n");
}

void Report(const std::vector<std::pair<std::string, Figures>>& results, const Options& options) {
  std::vector<std::string> names;
  names.reserve(results.size());
  for (const auto& [name, f] : results) names.push_back(name);
  std::printf("\n");
  PrintRow("", names);
  auto row = [&](const std::string& label, const std::function<std::string(const Figures&)>& cell) {
    std::vector<std::string> cells;
    cells.reserve(results.size());
    for (const auto& [name, f] : results) cells.push_back(f.ran ? cell(f) : "-");
    PrintRow(label, cells);
  };
  row("taken off the line MB", [](const Figures& f) {
    return Figure(static_cast<double>(f.taken) / kMegabyte) + " of " +
           Figure(static_cast<double>(f.offered) / kMegabyte);
  });
  row("taken whole, no port error", [](const Figures& f) {
    if (!f.survived) return std::string("no: ended");
    if (f.errorAtMegabytes) return std::string("no: \"Fehler\"");
    if (f.timedOut) return std::string("no: timed out");
    if (f.writeFailed) return std::string("no: line closed");
    return std::string("yes");
  });
  row("rate MB/s", [](const Figures& f) { return Figure(Rate(f)); });
  row("flood s", [](const Figures& f) { return Number(f.seconds, 2); });
  row("CPU s/MB", [](const Figures& f) { return Figure(CpuPerMegabyte(f)); });
  row("X server CPU s/MB", [](const Figures& f) {
    return f.serverCpu < 0 || f.taken == 0
               ? std::string("-")
               : Figure(f.serverCpu / (static_cast<double>(f.taken) / kMegabyte));
  });
  row("busy after the last byte s", [](const Figures& f) { return Number(f.tail, 2); });
  row("rate with that tail MB/s", [](const Figures& f) {
    return Figure(f.seconds + f.tail > 0
                      ? static_cast<double>(f.taken) / kMegabyte / (f.seconds + f.tail)
                      : 0);
  });
  row("typed key to the line ms", [](const Figures& f) {
    if (!f.keyTyped) return std::string("not typed");
    return f.keyMs ? Number(*f.keyMs, 1) : std::string("never came");
  });
  row("terminal area repainted (grabs)", [](const Figures& f) {
    return std::to_string(f.changes) + " of " + std::to_string(f.samples);
  });
  row("terminal area changed by the end",
      [](const Figures& f) { return std::string(f.changedByEnd ? "yes" : "no"); });
  row("idle CPU % of a core", [](const Figures& f) { return Number(f.idleCpuPercent, 2); });
  row("idle wake-ups/s", [](const Figures& f) { return Number(f.idleWakeups, 1); });

  for (const auto& [name, f] : results) {
    if (!f.ran) std::printf("\n%s: could not run: %s\n", name.c_str(), f.failure.c_str());
    if (f.timedOut) {
      std::printf("\n%s: cut off after %s s with %s MB taken\n", name.c_str(),
                  Figure(options.timeoutSeconds).c_str(),
                  Figure(static_cast<double>(f.taken) / kMegabyte).c_str());
    }
    if (f.errorAtMegabytes) {
      std::printf(
          "\n%s: the port message \"Fehler\" was seen after %s MB had been written;\n"
          "what came after it was read off the line but not shown, so its rate and CPU\n"
          "time are no measure of the terminal\n",
          name.c_str(), Figure(*f.errorAtMegabytes).c_str());
    }
    if (!f.survived)
      std::printf("\n%s: ended during the flood (%s)\n", name.c_str(), f.ended.c_str());
    if (!f.log.empty()) std::printf("%s: its last output:\n%s\n", name.c_str(), f.log.c_str());
  }

  if (results.size() == 2 && results[0].second.ran && results[1].second.ran) {
    const Figures& program = results[0].second;
    const Figures& reference = results[1].second;
    std::printf("\n");
    auto whole = [](const Figures& f) {
      return f.survived && !f.errorAtMegabytes && !f.timedOut && !f.writeFailed;
    };
    if (!whole(program) || !whole(reference)) {
      std::printf("(not both took the flood whole: the ratios compare unlike runs)\n");
    }
    if (Rate(reference) > 0) {
      std::printf("rate, program / reference:        %8.3f\n", Rate(program) / Rate(reference));
    }
    if (CpuPerMegabyte(reference) > 0) {
      std::printf("CPU per MB, program / reference:  %8.3f\n",
                  CpuPerMegabyte(program) / CpuPerMegabyte(reference));
    }
  }
}

// The ANSI display's grid at the window's present size, from its cursor report: the cursor
// sent as far down and right as it goes, and asked where it is. Nullopt without an answer.
std::optional<std::pair<int, int>> AnsiGrid(Pty& pty, LineReader& line) {
  const size_t from = line.Size();
  const std::string ask = "\x1b[999;999H\x1b[6n";
  if (write(pty.master, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size()))
    return std::nullopt;
  std::optional<std::pair<int, int>> grid;
  WaitFor(
      [&] {
        const std::string got = line.Text().substr(from);
        const size_t start = got.find("\x1b[");
        const size_t end = got.find('R', start == std::string::npos ? 0 : start);
        if (start == std::string::npos || end == std::string::npos) return false;
        int rows = 0, columns = 0;
        if (std::sscanf(got.c_str() + start, "\x1b[%d;%dR", &rows, &columns) != 2) return false;
        grid = std::make_pair(rows, columns);
        return true;
      },
      3000);
  return grid;
}

// The window size at which the program's ANSI display has exactly 80 x 25 cells, found on a
// program started for it in its ANSI display: from the grids at two sizes the cell's size, then
// steps to the size wanted. Nullopt when the program does not get there.
std::optional<std::pair<int, int>> SizeForCells(const Options& options, const std::string& folder,
                                                Display* d) {
  constexpr int kColumns = 80, kRows = 25, kShrink = 200;
  Pty pty;
  if (!pty.Open()) return std::nullopt;
  LineReader line(pty.master);
  Korvane program(options.program, folder + "/sizing", options.display, false, true);
  std::string why;
  if (!program.Start(pty, line, d, why)) {
    program.Stop();
    return std::nullopt;
  }
  const Window w = program.MainWindow();
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  int width = a.width, height = a.height;
  std::optional<std::pair<int, int>> first = AnsiGrid(pty, line);
  std::optional<std::pair<int, int>> result;
  if (first && ResizeTo(d, w, width - kShrink, height - kShrink)) {
    std::optional<std::pair<int, int>> grid = AnsiGrid(pty, line);
    if (grid && grid->first < first->first && grid->second < first->second) {
      const double cellHeight = static_cast<double>(kShrink) / (first->first - grid->first);
      const double cellWidth = static_cast<double>(kShrink) / (first->second - grid->second);
      width -= kShrink;
      height -= kShrink;
      for (int step = 0; step < 8 && grid; ++step) {
        if (grid->first == kRows && grid->second == kColumns) {
          result = std::make_pair(width, height);
          break;
        }
        // Whole cells towards the grid wanted, at least a pixel; from below the boundary.
        auto towards = [](int have, int want, double cell) {
          if (have == want) return 0;
          const int pixels = static_cast<int>((want - have) * cell);
          return pixels != 0 ? pixels : (want > have ? 1 : -1);
        };
        width += towards(grid->second, kColumns, cellWidth);
        height += towards(grid->first, kRows, cellHeight);
        if (!ResizeTo(d, w, width, height)) break;
        grid = AnsiGrid(pty, line);
      }
    }
  }
  program.Stop();
  return result;
}

// The program's idle cost with its built-in modem connected: COM1 is the modem, the bench
// listens on a local port, types the dial command into the window and, once the call has
// come in and a second has passed, counts the program's wake-ups with nothing arriving.
struct ModemIdle {
  std::string failure;  // empty when it ran
  double wakeups = -1;
  double cpuPercent = -1;
};

ModemIdle MeasureModemIdle(const Options& options, const std::string& folder, Display* d,
                           const XTest& xtest) {
  ModemIdle m;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) close(listener);
    m.failure = "no local port to listen on";
    return m;
  }
  const std::string home = folder + "/modem/home/", runtime = folder + "/modem/run";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  Child child = Spawn({options.program},
                      {"KORVANE_HOME=" + home, "KORVANE_COM1=modem", "XDG_RUNTIME_DIR=" + runtime,
                       "QT_QPA_PLATFORM=xcb", "DISPLAY=" + options.display},
                      folder + "/modem/korvane.log");
  Window window = 0;
  int call = -1;
  if (!WaitFor([&] { return (window = FindNamed(d, "Korvane")) != 0 || !child.Running(); },
               30000) ||
      window == 0) {
    m.failure = "its window did not show (" + child.Describe() + ")";
  } else {
    Sleep(1000);  // the init string has gone to the modem
    Focus(d, xtest, window);
    e2e::TypeText(d, xtest, "ATDtcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    Tap(d, xtest, XK_Return);
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 15000) > 0) call = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (call < 0) m.failure = "the dial did not reach the bench's port";
  }
  if (call >= 0) {
    Sleep(1000);  // the CONNECT shown, the telnet offers sent and left unanswered
    const std::vector<pid_t> pids{child.pid};
    const double cpu0 = CpuSeconds(pids);
    const long long switches0 = ContextSwitches(pids);
    const auto t0 = Clock::now();
    Sleep(static_cast<int>(options.idleSeconds * 1000));
    const double seconds = Seconds(Clock::now() - t0);
    m.cpuPercent = (CpuSeconds(pids) - cpu0) / seconds * 100;
    m.wakeups = static_cast<double>(ContextSwitches(pids) - switches0) / seconds;
    close(call);
  }
  close(listener);
  child.Stop();
  return m;
}

// --- The paste ----------------------------------------------------------------------------------

// Owns the clipboard on a connection of its own and hands `text` (UTF-8) to whoever asks for
// it, on its own thread, until it is destroyed.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& display, std::string text) : text_(std::move(text)) {
    d_ = XOpenDisplay(display.c_str());
    if (d_ == nullptr) return;
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
    targets_ = XInternAtom(d_, "TARGETS", False);
    utf8_ = XInternAtom(d_, "UTF8_STRING", False);
    XSetSelectionOwner(d_, clipboard_, window_, CurrentTime);
    XSync(d_, False);
    owned_ = XGetSelectionOwner(d_, clipboard_) == window_;
    thread_ = std::thread([this] { Run(); });
  }
  ~ClipboardOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;
  bool Owned() const { return owned_; }

 private:
  void Run() {
    const int fd = ConnectionNumber(d_);
    while (!stop_) {
      if (XPending(d_) == 0) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        continue;
      }
      XEvent event;
      XNextEvent(d_, &event);
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XSelectionEvent answer{};
      answer.type = SelectionNotify;
      answer.requestor = request.requestor;
      answer.selection = request.selection;
      answer.target = request.target;
      answer.time = request.time;
      answer.property = request.property != None ? request.property : request.target;
      if (request.target == targets_) {
        const Atom offered[] = {targets_, utf8_, XA_STRING};
        XChangeProperty(d_, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
      } else if (request.target == utf8_ || request.target == XA_STRING) {
        XChangeProperty(d_, request.requestor, answer.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()),
                        static_cast<int>(text_.size()));
      } else {
        answer.property = None;
      }
      XSendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
      XFlush(d_);
    }
  }

  const std::string text_;
  Display* d_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = 0, targets_ = 0, utf8_ = 0;
  bool owned_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct PasteFigures {
  std::string failure;   // empty when it ran
  size_t offered = 0;    // bytes pasted
  size_t arrived = 0;    // bytes on the line
  bool inOrder = false;  // every byte on the line, in order, and nothing else
  double seconds = 0;    // from the paste key to the last byte on the line
  int pings = 0;         // the window's answers to _NET_WM_PING meanwhile
  int late = 0;          // answers that took longer than kAnswerWithinMs, or never came
  double longestMs = 0;  // the longest answer
  double longestAt = 0;  // when it was asked for, in seconds after the paste key
};

constexpr int kAnswerWithinMs = 50;
constexpr int kPingEveryMs = 20;

// Asks the window for a _NET_WM_PING answer and waits for it (at most `limitMs`); the time it
// took in ms, or a negative value when none came.
double Ping(Display* d, Window w, int limitMs) {
  static long stamp = 1;
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = ++stamp;
  event.xclient.data.l[2] = static_cast<long>(w);
  const auto sent = Clock::now();
  XSendEvent(d, w, False, NoEventMask, &event);
  XFlush(d);
  const auto end = sent + milliseconds(limitMs);
  while (Clock::now() < end) {
    while (XPending(d) > 0) {
      XEvent answer;
      XNextEvent(d, &answer);
      if (answer.type == ClientMessage && answer.xclient.data.l[0] == static_cast<long>(ping) &&
          answer.xclient.data.l[1] == stamp) {
        return Seconds(Clock::now() - sent) * 1000;
      }
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 1);
  }
  return -1;
}

// Pastes `megabytes` of text lines into the program (Shift+Insert, from a clipboard the bench
// owns) and follows it: every byte must reach the line in order, and the window must answer a
// _NET_WM_PING within kAnswerWithinMs all along.
PasteFigures MeasurePaste(const Options& options, const std::string& folder, Display* d,
                          const XTest& xtest, double megabytes) {
  PasteFigures f;
  std::string text;
  for (int i = 0; text.size() < static_cast<size_t>(megabytes * kMegabyte); ++i) {
    text += "Zeile " + std::to_string(i) + " der Einfuegung, ein wenig Text dazu\n";
  }
  std::string expected = text;
  for (char& c : expected) c = c == '\n' ? '\r' : c;
  f.offered = text.size();

  Pty pty;
  if (!pty.Open()) {
    f.failure = "no pseudo-terminal";
    return f;
  }
  LineReader line(pty.master);
  Korvane program(options.program, folder + "/paste", options.display, false, false);
  std::string why;
  if (!program.Start(pty, line, d, why)) {
    f.failure = why;
    program.Stop();
    return f;
  }
  const Window window = program.MainWindow();
  // The answer goes to the root window, with one of these masks (toolkits differ).
  XSelectInput(d, DefaultRootWindow(d), StructureNotifyMask | SubstructureNotifyMask);
  if (Ping(d, window, 5000) < 0) {
    f.failure = "the window does not answer _NET_WM_PING";
    program.Stop();
    return f;
  }
  Sleep(500);
  const size_t from = line.Size();  // after the init string
  ClipboardOwner clipboard(options.display, text);
  if (!clipboard.Owned()) {
    f.failure = "the bench could not own the clipboard";
    program.Stop();
    return f;
  }
  Focus(d, xtest, window);
  const auto start = Clock::now();
  Tap(d, xtest, XK_Insert, XK_Shift_L);
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.timeoutSeconds));
  Clock::time_point last = start;
  size_t seen = from;
  while (Clock::now() < deadline && line.Size() - from < expected.size()) {
    const double ms = Ping(d, window, 1000);
    ++f.pings;
    if (ms < 0 || ms > kAnswerWithinMs) ++f.late;
    const double answer = ms < 0 ? 1000.0 : ms;
    if (answer > f.longestMs) {
      f.longestMs = answer;
      f.longestAt = Seconds(Clock::now() - start) - answer / 1000;
    }
    if (line.Size() != seen) {
      seen = line.Size();
      last = Clock::now();
    }
    if (Clock::now() - last > std::chrono::seconds(10)) break;  // nothing more came
    Sleep(kPingEveryMs);
  }
  WaitFor([&] { return line.Size() - from >= expected.size(); }, 500);
  f.seconds = Seconds(Clock::now() - start);
  const std::string got = line.Text().substr(from);
  f.arrived = got.size();
  f.inOrder = got == expected;
  program.Stop();
  return f;
}

// The median and the range of a figure over the runs.
struct Spread {
  double median = 0, low = 0, high = 0;
  bool any = false;
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.any = true;
  s.median = values[values.size() / 2];
  if (values.size() % 2 == 0) s.median = (values[values.size() / 2 - 1] + s.median) / 2;
  s.low = values.front();
  s.high = values.back();
  return s;
}

void PrintSpread(const char* label, const std::vector<double>& values, const char* goal) {
  const Spread s = SpreadOf(values);
  if (!s.any) {
    std::printf("%-40s -\n", label);
    return;
  }
  std::printf("%-40s median %8.3f   range %8.3f - %-8.3f %s\n", label, s.median, s.low, s.high,
              goal);
}

void Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--size MB] [--idle S] [--timeout S] [--program PATH] [--no-reference]\n"
               "          [--flow-control] [--ansi] [--display :N] [--runs N] [--no-modem-idle]\n"
               "          [--paste MB]\n",
               self);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--no-reference") {
      options.reference = false;
    } else if (arg == "--size" && hasValue) {
      options.megabytes = std::atof(argv[++i]);
    } else if (arg == "--idle" && hasValue) {
      options.idleSeconds = std::atof(argv[++i]);
    } else if (arg == "--timeout" && hasValue) {
      options.timeoutSeconds = std::atof(argv[++i]);
    } else if (arg == "--program" && hasValue) {
      options.program = argv[++i];
    } else if (arg == "--flow-control") {
      options.flowControl = true;
    } else if (arg == "--ansi") {
      options.ansi = true;
    } else if (arg == "--display" && hasValue) {
      options.display = argv[++i];
    } else if (arg == "--runs" && hasValue) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-modem-idle") {
      options.modemIdle = false;
    } else if (arg == "--paste" && hasValue) {
      options.pasteMegabytes = std::atof(argv[++i]);
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (options.megabytes <= 0 || options.idleSeconds < 0 || options.timeoutSeconds <= 0) {
    Usage(argv[0]);
    return 2;
  }
  if (options.program.empty() || access(options.program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "flood_bench: no program to run at \"%s\" (--program PATH)\n",
                 options.program.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);

  char folderName[] = "/tmp/korvane-flood-XXXXXX";
  if (mkdtemp(folderName) == nullptr) return 2;
  const std::string folder = folderName;
  g_folder = folder;

  XServer server;
  if (options.display.empty()) {
    if (!OnPath("Xvfb") || !server.Start(folder + "/xvfb.log")) {
      std::fprintf(stderr, "flood_bench: could not start Xvfb (install xvfb, or pass --display)\n");
      std::filesystem::remove_all(folder);
      return 2;
    }
    options.display = server.display;
    g_server = server.child.pid;
  }
  setenv("DISPLAY", options.display.c_str(), 1);
  Display* display = XOpenDisplay(options.display.c_str());
  XSetErrorHandler(&IgnoreXError);
  XSetIOErrorHandler(&XConnectionLost);
  XTest xtest;
  if (display == nullptr || !xtest.Load()) {
    std::fprintf(stderr, "flood_bench: no X display %s with XTest\n", options.display.c_str());
    server.child.Stop(2000);
    std::filesystem::remove_all(folder);
    return 2;
  }

  const size_t size = static_cast<size_t>(options.megabytes * kMegabyte);
  const std::string text = options.ansi ? AnsiFloodText(size) : FloodText(size);
  const std::string what =
      options.ansi ? "bulletin-board screens in colours, with boxes and blocks"
                   : std::to_string(text.size() / 80) + " lines of 80 columns ended by CR LF";
  std::printf(
      "Flood of %s MB (%s) into a pseudo-terminal\n"
      "line, on display %s%s; idle figures over %.1f s; cut off after %.0f s.\n",
      Figure(static_cast<double>(text.size()) / kMegabyte).c_str(), what.c_str(),
      options.display.c_str(), server.child.pid > 0 ? " (Xvfb of its own)" : "",
      options.idleSeconds, options.timeoutSeconds);
  std::fflush(stdout);

  bool couldNotRun = false;
  const bool reference = options.reference && OnPath("xterm") && OnPath("picocom");
  if (options.reference && !reference) {
    std::printf("reference: xterm and picocom are not installed (scripts/setup.sh --bench)\n");
  }
  std::printf("korvane: %s%s%s; %s; %d runs, taking turns\n", options.program.c_str(),
              options.flowControl ? " (port with XON/XOFF input flow control)" : "",
              options.ansi ? " (ANSI display)" : "",
              reference ? "reference: xterm -e picocom, 80 x 25 cells" : "no reference",
              options.runs);
  std::fflush(stdout);
  std::vector<double> rateRatios, cpuRatios, cpuWithServerRatios, keyMs, referenceKeyMs;
  std::vector<double> rates, referenceRates;
  int whole = 0, referenceWhole = 0;
  auto taken = [](const Figures& f) {
    return f.ran && f.survived && !f.errorAtMegabytes && !f.timedOut && !f.writeFailed;
  };
  double idleWakeups = -1;
  const std::optional<std::pair<int, int>> windowSize = SizeForCells(options, folder, display);
  if (windowSize) {
    std::printf("korvane's window: %d x %d pixels (ANSI display 80 x 25 cells%s)\n",
                windowSize->first,
                options.ansi ? windowSize->second : windowSize->second + kLineRowsExtra,
                options.ansi ? "" : ", the line display's 25 rows");
  } else {
    std::printf("korvane's window: its size for 80 x 25 cells was not found; as it starts\n");
  }
  for (int run = 0; run < options.runs; ++run) {
    Options thisRun = options;
    if (run > 0) thisRun.idleSeconds = 0;  // the idle figures once
    std::vector<std::pair<std::string, Figures>> results;
    {
      Korvane program(options.program, folder + "/korvane" + std::to_string(run), options.display,
                      options.flowControl, options.ansi);
      if (windowSize) program.SetSize(windowSize->first, windowSize->second);
      results.emplace_back(program.Name(),
                           Measure(program, thisRun, text, display, xtest, server.child.pid));
      couldNotRun |= !results.back().second.ran;
    }
    if (reference) {
      const std::string where = folder + "/reference" + std::to_string(run);
      std::filesystem::create_directories(where);
      Reference terminal(where, options.display);
      results.emplace_back(terminal.Name(),
                           Measure(terminal, thisRun, text, display, xtest, server.child.pid));
    }
    std::printf("\n--- run %d of %d ---", run + 1, options.runs);
    Report(results, thisRun);
    std::fflush(stdout);
    const Figures& p = results[0].second;
    if (run == 0) idleWakeups = p.idleWakeups;
    if (taken(p)) ++whole;
    if (p.ran && p.seconds > 0) rates.push_back(Rate(p));
    if (p.keyMs) keyMs.push_back(*p.keyMs);
    if (results.size() == 2) {
      const Figures& r = results[1].second;
      if (taken(r)) ++referenceWhole;
      if (r.ran && r.seconds > 0) referenceRates.push_back(Rate(r));
      if (r.keyMs) referenceKeyMs.push_back(*r.keyMs);
      if (p.ran && r.ran && Rate(r) > 0) rateRatios.push_back(Rate(p) / Rate(r));
      if (CpuPerMegabyte(r) > 0) cpuRatios.push_back(CpuPerMegabyte(p) / CpuPerMegabyte(r));
      if (p.serverCpu >= 0 && r.serverCpu >= 0 && p.taken > 0 && r.taken > 0) {
        const double mine = (p.cpu + p.serverCpu) / (static_cast<double>(p.taken) / kMegabyte);
        const double theirs = (r.cpu + r.serverCpu) / (static_cast<double>(r.taken) / kMegabyte);
        if (theirs > 0) cpuWithServerRatios.push_back(mine / theirs);
      }
    }
  }

  std::printf("\n=== %d runs%s ===\n", options.runs, options.ansi ? ", ANSI display" : "");
  std::printf("taken whole: korvane %d of %d%s\n", whole, options.runs,
              reference ? (", reference " + std::to_string(referenceWhole) + " of " +
                           std::to_string(options.runs))
                              .c_str()
                        : "");
  PrintSpread("korvane rate MB/s", rates, "");
  if (reference) {
    PrintSpread("reference rate MB/s", referenceRates, "");
    PrintSpread("rate, korvane / reference", rateRatios, "(goal: median >= 2, worst >= 1.2)");
    PrintSpread("CPU per MB, korvane / reference", cpuRatios, "");
    PrintSpread("CPU per MB with the X server, ratio", cpuWithServerRatios, "(goal <= 0.7)");
    PrintSpread("reference typed key to the line ms", referenceKeyMs, "");
  }
  PrintSpread("korvane typed key to the line ms", keyMs, "(goal <= 20)");
  if (idleWakeups >= 0) {
    std::printf("%-40s %8.1f/s (goal <= 1/s)\n", "idle wake-ups, port open", idleWakeups);
  }
  if (options.modemIdle && options.idleSeconds > 0) {
    const ModemIdle m = MeasureModemIdle(options, folder, display, xtest);
    if (m.failure.empty()) {
      std::printf("%-40s %8.1f/s (goal <= 1/s), CPU %.2f %% of a core\n",
                  "idle wake-ups, built-in modem connected", m.wakeups, m.cpuPercent);
    } else {
      std::printf("idle with the built-in modem connected: could not run: %s\n", m.failure.c_str());
    }
  }
  if (options.pasteMegabytes > 0) {
    const PasteFigures p = MeasurePaste(options, folder, display, xtest, options.pasteMegabytes);
    if (!p.failure.empty()) {
      std::printf("paste: could not run: %s\n", p.failure.c_str());
    } else {
      std::printf(
          "paste of %s MB: %s on the line (%zu of %zu bytes) in %.2f s; the window answered\n"
          "  %d pings, %d of them later than %d ms, the longest after %.1f ms, asked %.2f s\n"
          "  after the paste key (goal: none late)\n",
          Figure(static_cast<double>(p.offered) / kMegabyte).c_str(),
          p.inOrder ? "every byte in order" : "NOT every byte in order", p.arrived, p.offered,
          p.seconds, p.pings, p.late, kAnswerWithinMs, p.longestMs, p.longestAt);
    }
  }

  XCloseDisplay(display);
  server.child.Stop(5000);
  std::filesystem::remove_all(folder);
  return couldNotRun ? 2 : 0;
}
