// The SSH login, non-blocking, step by step.

#include "platform/modem/ssh_dialer.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

#include "platform/modem/host_key_check.h"
#include "platform/modem/ssh_texts.h"

namespace korvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest one poll in Await sleeps, and so the delay with which a change in stillWanted is
// noticed when neither descriptor wakes it.
constexpr milliseconds kAskEvery{100};
// Bounds the passphrase and the password attempts; the host's own question rounds get twice as
// many.
constexpr int kTries = 3;
constexpr uint16_t kDefaultColumns = 80;
constexpr uint16_t kDefaultRows = 24;
constexpr uint16_t kSshPort = 22;

// A step that did not end as libssh said: the dial was given up, or the host stayed silent.
enum class Wait { Done, GivenUp, Silent };

struct KeyDeleter {
  void operator()(ssh_key key) const { ssh_key_free(key); }
};
using Key = std::unique_ptr<ssh_key_struct, KeyDeleter>;

struct StringDeleter {
  void operator()(char* text) const { ssh_string_free_char(text); }
};

// One login on a session that is already configured and non-blocking. The caller first drives the
// connect through Await, then calls CheckHostKey, then Authenticate, and uses Await again for the
// channel. The session is borrowed: Login never frees it, so its owner must outlive this object.
class Login {
 public:
  Login(ssh_session session, const DialTarget& target, const SshSettings& settings,
        milliseconds limit, int wake, const std::function<bool()>& stillWanted)
      : session_(session),
        settings_(settings),
        limit_(limit),
        wake_(wake),
        stillWanted_(stillWanted),
        host_(ssh_texts::HostLabel(target.host, target.port)),
        entryHost_(target.port == kSshPort
                       ? target.host
                       : "[" + target.host + "]:" + std::to_string(target.port)) {}

  // Runs a libssh call until it answers anything but `again`, waiting on the socket between
  // tries. The call's last answer, in `rc`.
  template <typename Call>
  Wait Await(int again, int& rc, Call call, bool silenceCounts = true) {
    // The deadline is set anew on entry, so each awaited step gets the whole limit rather than a
    // share of one budget.
    const auto until = SteadyClock::now() + limit_;
    for (;;) {
      // The call is made before the first wait, so a step that can finish at once never sleeps. A
      // finished call also wins over a hang-up or deadline that falls in the same pass.
      rc = call();
      if (rc != again) return Wait::Done;
      if (!stillWanted_()) return Wait::GivenUp;
      const auto now = SteadyClock::now();
      if (silenceCounts && now >= until) return Wait::Silent;
      short events = POLLIN;
      // Writability is asked for just while libssh has output queued; a socket with room is always
      // writable, and polling for it without need would turn the loop into a busy one.
      if ((ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) != 0) events |= POLLOUT;
      // The poll result is ignored on purpose: whether data, a wake-up or the timeout ended it,
      // the next pass repeats the call and then checks stillWanted. The wake descriptor is watched
      // but not read here.
      pollfd p[2] = {{ssh_get_fd(session_), events, 0}, {wake_, POLLIN, 0}};
      ::poll(p, 2, static_cast<int>(kAskEvery.count()));
    }
  }

  bool Wanted() const { return stillWanted_(); }

  // The host's key against the known-hosts file; true when the login may go on.
  bool CheckHostKey() {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session_, &raw) != SSH_OK) return false;
    // Takes ownership at once, so the key is freed on each way out below.
    const Key offered(raw);
    HostKeyFacts facts;
    facts.host = host_;
    facts.offered = Fingerprint(offered.get());
    facts.knownHostsFile = settings_.knownHosts;
    // Stays Unreadable when no known-hosts file is set, so that case reaches JudgeHostKey as a
    // file that cannot vouch for the host.
    KnownHost state = KnownHost::Unreadable;
    if (!settings_.knownHosts.empty()) {
      ssh_knownhosts_entry* entry = nullptr;
      switch (ssh_session_get_known_hosts_entry(session_, &entry)) {
        case SSH_KNOWN_HOSTS_OK:
          state = KnownHost::Match;
          break;
        case SSH_KNOWN_HOSTS_CHANGED:
          state = KnownHost::Changed;
          break;
        case SSH_KNOWN_HOSTS_OTHER:
          state = KnownHost::OtherType;
          break;
        case SSH_KNOWN_HOSTS_UNKNOWN:
        // A file that does not exist yet is treated like one without an entry for this host, so a
        // first dial can lead to a new entry.
        case SSH_KNOWN_HOSTS_NOT_FOUND:
          state = KnownHost::Unknown;
          break;
        case SSH_KNOWN_HOSTS_ERROR:
          state = KnownHost::Unreadable;
          break;
      }
      if (entry != nullptr) ssh_knownhosts_entry_free(entry);
      // Just these two states mean the file holds a different key for the host; the fingerprint is
      // looked up so that JudgeHostKey has both the offered and the stored one.
      if (state == KnownHost::Changed || state == KnownHost::OtherType)
        facts.known = StoredFingerprint();
    }
    switch (JudgeHostKey(state, facts, settings_.questions.get(), stillWanted_)) {
      case HostKeyVerdict::Go:
        return true;
      case HostKeyVerdict::StoreAndGo:
        // Not stored (the folder cannot be written): this call goes on all the same, and the
        // next one asks again.
        ssh_session_update_known_hosts(session_);
        return true;
      case HostKeyVerdict::Refuse:
        return false;
    }
    return false;
  }

  // Logs in with what the host accepts, in order; false when every way was refused.
  bool Authenticate() {
    int rc = SSH_AUTH_ERROR;
    // The "none" request comes first because the host's answer to it is what fills the list
    // ssh_userauth_list reads below. It may also log in by itself, on a host that asks for
    // nothing.
    if (Await(SSH_AUTH_AGAIN, rc, [this] { return ssh_userauth_none(session_, nullptr); }) !=
        Wait::Done)
      return false;
    if (rc == SSH_AUTH_SUCCESS) return true;
    if (rc == SSH_AUTH_ERROR) return false;
    for (;;) {
      // Read again in each pass, since after a partial success the host may accept other methods
      // than before.
      const int methods = ssh_userauth_list(session_, nullptr);
      std::optional<bool> done;
      // Each flag is set before its way is tried, so no way runs twice and the loop ends. With
      // public key and password on offer and a key file set, the passes are agent, key file,
      // password, then the break.
      if (!triedAgent_ && (methods & SSH_AUTH_METHOD_PUBLICKEY) != 0) {
        triedAgent_ = true;
        done = ByAgent();
      } else if (!triedKey_ && (methods & SSH_AUTH_METHOD_PUBLICKEY) != 0 &&
                 !settings_.keyFile.empty()) {
        triedKey_ = true;
        done = ByKeyFile();
      } else if (!triedInteractive_ && (methods & SSH_AUTH_METHOD_INTERACTIVE) != 0) {
        triedInteractive_ = true;
        done = ByHostQuestions();
      } else if (!triedPassword_ && (methods & SSH_AUTH_METHOD_PASSWORD) != 0) {
        triedPassword_ = true;
        done = ByPassword();
      } else {
        break;
      }
      if (done.has_value()) return *done;  // logged in, or given up
    }
    // Reached when the ways ran out, not when the user cancelled or the connection failed, as
    // those return above. After a hang-up nobody is told.
    if (Wanted() && settings_.questions)
      settings_.questions->Tell(ssh_texts::kLoginFailedCaption,
                                ssh_texts::LoginRefused(User(), host_), stillWanted_);
    return false;
  }

  // The user libssh logs in as.
  std::string User() const {
    char* user = nullptr;
    if (ssh_options_get(session_, SSH_OPTIONS_USER, &user) != SSH_OK || user == nullptr) return "?";
    std::string name = user;
    ssh_string_free_char(user);
    return name;
  }

 private:
  // Gives "?" when hashing or formatting fails, so callers always have something to show. The raw
  // hash and the formatted text are separate libssh allocations, each with its own release call.
  static std::string Fingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0) return "?";
    const std::unique_ptr<char, StringDeleter> text(
        ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length));
    ssh_clean_pubkey_hash(&hash);
    return text ? std::string(text.get()) : std::string("?");
  }

  // The fingerprint of the first key the known-hosts file holds for the host ("" for none).
  std::string StoredFingerprint() const {
    std::ifstream file(settings_.knownHosts);
    std::string line;
    while (std::getline(file, line)) {
      ssh_knownhosts_entry* entry = nullptr;
      // Lines for other hosts, comments and blank lines do not parse as an entry for entryHost_
      // and are skipped. A file that cannot be opened ends the loop at once and gives "".
      if (ssh_known_hosts_parse_line(entryHost_.c_str(), line.c_str(), &entry) != SSH_OK) continue;
      std::string found;
      if (entry->publickey != nullptr) found = Fingerprint(entry->publickey);
      ssh_knownhosts_entry_free(entry);
      if (!found.empty()) return found;
    }
    return {};
  }

  // The outcome of one way of logging in: true logged in, false given up (the dial ends),
  // nothing for "refused, try the next way".
  std::optional<bool> Result(Wait wait, int rc) {
    // A hang-up and a silent host both end the login here, without trying further ways.
    if (wait != Wait::Done) return false;
    if (rc == SSH_AUTH_SUCCESS) return true;
    // An error means the exchange itself failed, not that the host said no, so another way on this
    // session is pointless.
    if (rc == SSH_AUTH_ERROR) return false;
    return std::nullopt;  // denied or partial: the next way
  }

  std::optional<bool> ByAgent() {
    int rc = SSH_AUTH_ERROR;
    const Wait wait =
        Await(SSH_AUTH_AGAIN, rc, [this] { return ssh_userauth_agent(session_, nullptr); });
    return Result(wait, rc);
  }

  // Carries state through the void pointer of libssh's C callback and back: `login` and `again` go
  // in, `asked` and `cancelled` tell ByKeyFile why an import failed.
  struct PassphraseAsk {
    Login* login;
    bool asked = false;
    bool cancelled = false;
    bool again = false;
  };

  // libssh asks for the key's passphrase through this.
  static int AskPassphrase(const char* /*prompt*/, char* buf, size_t len, int /*echo*/,
                           int /*verify*/, void* userdata) {
    auto* ask = static_cast<PassphraseAsk*>(userdata);
    // Set before anything can fail, so ByKeyFile can tell a key that needs a passphrase from a
    // file that is missing or holds no key.
    ask->asked = true;
    Login& login = *ask->login;
    if (!login.settings_.questions) {
      ask->cancelled = true;
      return -1;
    }
    std::optional<SecretText> secret = login.settings_.questions->AskSecret(
        ssh_texts::kLoginCaption, ssh_texts::PassphrasePrompt(login.settings_.keyFile, ask->again),
        login.stillWanted_);
    // The terminating NUL must fit too: with a len of 8, seven characters pass and eight do not. A
    // passphrase that is too long counts as cancelled and ends the dial.
    if (!secret || secret->Size() + 1 > len) {
      ask->cancelled = true;
      return -1;
    }
    std::memcpy(buf, secret->CString(), secret->Size() + 1);
    return 0;
  }

  // A key without a passphrase loads in the first attempt and nobody is asked. Otherwise a wrong
  // passphrase is asked for again, and after kTries failures the login moves on to the next way.
  std::optional<bool> ByKeyFile() {
    Key key;
    for (int attempt = 0; attempt < kTries && !key; ++attempt) {
      PassphraseAsk ask{this};
      ask.again = attempt > 0;
      ssh_key raw = nullptr;
      const int rc = ssh_pki_import_privkey_file(settings_.keyFile.c_str(), nullptr,
                                                 &Login::AskPassphrase, &ask, &raw);
      if (rc == SSH_OK) {
        key.reset(raw);
        break;
      }
      if (ask.cancelled || !Wanted()) return false;
      if (!ask.asked) return std::nullopt;  // no such file, or no key in it: the next way
    }
    if (!key) return std::nullopt;
    int rc = SSH_AUTH_ERROR;
    // The key is captured by reference and must stay alive until Await returns, because the same
    // call is repeated while libssh answers SSH_AUTH_AGAIN.
    const Wait wait = Await(SSH_AUTH_AGAIN, rc, [this, &key] {
      return ssh_userauth_publickey(session_, nullptr, key.get());
    });
    return Result(wait, rc);
  }

  std::optional<bool> ByHostQuestions() {
    if (!settings_.questions) return std::nullopt;
    int rc = SSH_AUTH_ERROR;
    // Each SSH_AUTH_INFO is one set of prompts; the answers set below are sent by the
    // ssh_userauth_kbdint call of the next round.
    for (int round = 0;; ++round) {
      // The user's answer is no silence of the host.
      const Wait wait = Await(SSH_AUTH_AGAIN, rc,
                              [this] { return ssh_userauth_kbdint(session_, nullptr, nullptr); });
      if (wait != Wait::Done) return false;
      if (rc != SSH_AUTH_INFO) break;
      // Rounds 0 to 5 are answered; a seventh set of prompts abandons this way, so a host cannot
      // keep asking forever. Sets without prompts count as well.
      if (round >= kTries * 2) return std::nullopt;
      const int prompts = ssh_userauth_kbdint_getnprompts(session_);
      const std::string instruction =
          ssh_texts::Shown(NullToEmpty(ssh_userauth_kbdint_getinstruction(session_)));
      for (int i = 0; i < prompts; ++i) {
        char echo = 0;
        const std::string prompt = ssh_texts::Shown(
            NullToEmpty(ssh_userauth_kbdint_getprompt(session_, static_cast<unsigned>(i), &echo)));
        // The prompt is asked as a secret whatever `echo` came back as.
        std::optional<SecretText> answer = settings_.questions->AskSecret(
            ssh_texts::kLoginCaption, ssh_texts::HostPrompt(host_, instruction, prompt),
            stillWanted_);
        if (!answer) return false;
        if (ssh_userauth_kbdint_setanswer(session_, static_cast<unsigned>(i), answer->CString()) <
            0)
          return false;
      }
    }
    return Result(Wait::Done, rc);
  }

  std::optional<bool> ByPassword() {
    if (!settings_.questions) return std::nullopt;
    // Fetched once, as the name does not change between attempts.
    const std::string user = User();
    for (int attempt = 0; attempt < kTries; ++attempt) {
      std::optional<SecretText> password = settings_.questions->AskSecret(
          ssh_texts::kLoginCaption, ssh_texts::PasswordPrompt(user, host_, attempt > 0),
          stillWanted_);
      if (!password) return false;
      int rc = SSH_AUTH_ERROR;
      const Wait wait = Await(SSH_AUTH_AGAIN, rc, [this, &password] {
        return ssh_userauth_password(session_, nullptr, password->CString());
      });
      // The lambda refers to the password, so it can go no earlier than after Await; dropping it
      // here wipes it before the result is looked at or the user is asked again.
      password.reset();
      if (const auto result = Result(wait, rc); result.has_value()) return result;
      // The password was right but the host wants more, so asking for it again would be wrong;
      // Authenticate reads the new list of methods. A plain refusal goes round the loop instead.
      if (rc == SSH_AUTH_PARTIAL) return std::nullopt;
    }
    return std::nullopt;
  }

  static const char* NullToEmpty(const char* text) { return text != nullptr ? text : ""; }

  ssh_session session_;
  // This and stillWanted_ refer to the caller's objects, which must outlive the Login; in DialSsh
  // both are parameters and do.
  const SshSettings& settings_;
  const milliseconds limit_;
  const int wake_;
  const std::function<bool()>& stillWanted_;
  const std::string host_;
  // Port 22 gives the bare host, any other port the bracketed form, such as "[host]:2222", which
  // is how OpenSSH's format writes it.
  const std::string entryHost_;  // the host as the known-hosts file names it
  bool triedAgent_ = false;
  bool triedKey_ = false;
  bool triedInteractive_ = false;
  bool triedPassword_ = false;
};

// A session not handed to a link yet, with the kept duplicate of its socket.
struct Session {
  ssh_session session = nullptr;
  int kept = -1;
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (session != nullptr)
      EndSshSession(session, kept);
    else if (kept >= 0)
      ::close(kept);
  }
};

std::string TerminalType(const std::string& type) {
  if (type.empty()) return "dumb";
  std::string lower;
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // plain char above 127 can be. "VT100" becomes "vt100".
  for (char c : type) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

SshDialResult DialSsh(int socket, const DialTarget& target, const SshSettings& settings,
                      const SshTerminal& terminal, milliseconds limit, int wake,
                      const std::function<bool()>& stillWanted,
                      const std::function<void()>& answered) {
  Session owner;
  // Duplicated before libssh gets the socket, because EndSshSession needs a copy that libssh
  // cannot close. Until the session has taken the socket, the failure paths here must close it
  // themselves.
  owner.kept = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
  owner.session = owner.kept >= 0 ? ssh_new() : nullptr;
  if (owner.session == nullptr) {
    ::close(socket);
    return {};
  }
  ssh_session s = owner.session;
  const int verbosity = SSH_LOG_NOLOG;
  const int no = 0;
  const unsigned port = target.port;
  if (ssh_options_set(s, SSH_OPTIONS_FD, &socket) != SSH_OK) {
    ::close(socket);
    return {};
  }
  // From here on the session has the socket (EndSshSession closes it).
  // Neither the user's own SSH configuration nor the system's known hosts count: this program
  // keeps its own file, so what it trusts is what its user confirmed in it.
  const std::string& known =
      settings.knownHosts.empty() ? std::string("/dev/null") : settings.knownHosts;
  // libssh reads these values through pointers, so the numbers live in locals of the width it
  // expects. All must be set before ssh_connect, which would otherwise process the user's
  // configuration files.
  if (ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_LOG_VERBOSITY, &verbosity) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_HOST, target.host.c_str()) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_PORT, &port) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, known.c_str()) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, known.c_str()) != SSH_OK)
    return {};
  // The user named in the dial wins over the settings; with neither, the option is left unset and
  // libssh takes the login name.
  const std::string& user = !target.user.empty() ? target.user : settings.user;
  if (!user.empty() && ssh_options_set(s, SSH_OPTIONS_USER, user.c_str()) != SSH_OK) return {};
  // Without this the calls would block inside libssh, never answer "again", and Await could not
  // notice a hang-up.
  ssh_set_blocking(s, 0);

  Login login(s, target, settings, limit, wake, stillWanted);
  int rc = SSH_ERROR;
  // Until the key exchange is done the modem's S7 wait watches the time.
  if (login.Await(
          SSH_AGAIN, rc, [s] { return ssh_connect(s); }, false) != Wait::Done ||
      rc != SSH_OK)
    return {};
  answered();
  // The order matters: no password or other proof of identity goes out before the host's key has
  // been accepted.
  if (!login.CheckHostKey() || !login.Authenticate()) return {};

  ssh_channel channel = ssh_channel_new(s);
  if (channel == nullptr) return {};
  struct ChannelDeleter {
    void operator()(ssh_channel c) const { ssh_channel_free(c); }
  };
  // Declared after `owner` and so destroyed before it: on an early return the channel is freed
  // while its session still exists.
  std::unique_ptr<ssh_channel_struct, ChannelDeleter> owned(channel);
  const std::string type = TerminalType(terminal.type);
  // Columns and rows fall back separately, so 132 x 0 becomes 132 x 24.
  const int columns = terminal.columns != 0 ? terminal.columns : kDefaultColumns;
  const int rows = terminal.rows != 0 ? terminal.rows : kDefaultRows;
  // Just these channel steps can report TimedOut; a host that falls silent during the login ends
  // the dial as Failed.
  const auto step = [&](auto call) {
    const Wait wait = login.Await(SSH_AGAIN, rc, call);
    if (wait == Wait::Silent) return DialOutcome::TimedOut;
    return wait == Wait::Done && rc == SSH_OK ? DialOutcome::Connected : DialOutcome::Failed;
  };
  // One step after the other: the session channel, its pseudo-terminal, the shell.
  DialOutcome outcome = step([channel] { return ssh_channel_open_session(channel); });
  if (outcome == DialOutcome::Connected)
    outcome =
        step([&] { return ssh_channel_request_pty_size(channel, type.c_str(), columns, rows); });
  if (outcome == DialOutcome::Connected)
    outcome = step([channel] { return ssh_channel_request_shell(channel); });
  if (outcome != DialOutcome::Connected) return {outcome, nullptr};
  auto link =
      std::make_unique<SshLink>(owner.session, owned.release(), owner.kept,
                                static_cast<uint16_t>(columns), static_cast<uint16_t>(rows));
  // The link now owns the session and the kept descriptor; clearing both keeps the destructor of
  // `owner` from ending the connection just handed over.
  owner.session = nullptr;
  owner.kept = -1;
  return {DialOutcome::Connected, std::move(link)};
}

}  // namespace korvane
