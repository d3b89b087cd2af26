// A real OpenSSH server for the tests, on a loopback port of its own (the system picks it):
// the host accepts each connection and starts `sshd -i` for it with the accepted socket as its
// standard input and output, as inetd would, so no fixed port is ever used. Everything it needs
// lives in a folder of its own: its host key (made with ssh-keygen), its sshd_config
// (UsePAM no, StrictModes no, the PidFile there), the authorized_keys file it reads and a
// client key the tests log in with.
//
// The server logs in the user who runs the tests (root here, hence PermitRootLogin yes) to
// that user's own shell. Passwords: with the shadow library `shadowPreload` (a small library
// of the tests, preloaded into sshd alone), every account's password is `password`, so a
// password login is tested without touching the system's accounts. As root, sshd insists on
// its privilege separation folder /run/sshd, which the system's own sshd start would make; the
// host makes it (empty, 0755) when it is missing.
//
// Plain POSIX, no test framework.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_directory.h"

namespace korvane::testing {

class SshHost {
 public:
  struct Options {
    std::string shadowPreload;     // the fake shadow library; "" for no password logins
    std::string password;          // the password it gives every account
    bool passwordLogin = true;     // PasswordAuthentication
    bool keyLogin = true;          // PubkeyAuthentication
    std::string clientPassphrase;  // the client key's passphrase ("" for none)
  };

  static bool Installed();

  explicit SshHost(Options options);
  ~SshHost();
  SshHost(const SshHost&) = delete;
  SshHost& operator=(const SshHost&) = delete;

  bool Ok() const { return listener_ >= 0; }
  uint16_t Port() const { return port_; }
  // "ssh:127.0.0.1:PORT", as a dial string or a [Rufnummern] entry takes it.
  std::string Address() const;
  // The private key whose public half is authorized.
  std::string ClientKey() const { return own_.File("client_key"); }
  // The SHA256 fingerprint of the host key, as ssh-keygen -l gives it ("SHA256:...").
  std::string HostFingerprint() const;
  // Makes a new host key; the connections from now on show it.
  bool ReplaceHostKey();
  // A folder the test may use (the far side's files).
  std::string Folder() const { return own_.File("files/"); }
  int Connections() const { return connections_; }
  // Waits up to `ms` until every server started so far has ended; true when they have.
  bool WaitForServersGone(int ms);
  std::string ServerLog() const;

 private:
  bool MakeKey(const std::string& name, const std::string& passphrase);
  void Accept();
  void StartServer(int socket);
  bool ReapEnded();

  const Options options_;
  TempDirectory own_;
  int listener_ = -1;
  uint16_t port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<pid_t> servers_;
  std::thread thread_;
};

}  // namespace korvane::testing
