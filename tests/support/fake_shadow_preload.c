/* A stand-in for the shadow password database, preloaded into the tests' own sshd and nothing
 * else (support/ssh_host.h): getspnam answers for any account with the password in
 * KORVANE_TEST_PASSWORD, so password logins are tested without an account's real password
 * being set or read. Built without sanitizers: sshd is not. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier): the C library asks for it */
#include <crypt.h>
#include <shadow.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kSecondsPerDay = 86400, kNeverExpires = 99999 };

struct spwd* getspnam(const char* name) {
  static struct spwd entry;
  static char hash[256];
  static char user[256];
  const char* password = getenv("KORVANE_TEST_PASSWORD");
  if (password == NULL || *password == '\0' || name == NULL) return NULL;
  const char* made = crypt(password, "$6$korvanetest$");
  const size_t madeLength = made == NULL ? 0 : strlen(made);
  const size_t nameLength = strlen(name);
  if (made == NULL || madeLength >= sizeof hash || nameLength >= sizeof user) return NULL;
  memcpy(hash, made, madeLength + 1);
  memcpy(user, name, nameLength + 1);
  memset(&entry, 0, sizeof entry);
  entry.sp_namp = user;
  entry.sp_pwdp = hash;
  entry.sp_lstchg = (long)(time(NULL) / kSecondsPerDay);
  entry.sp_min = 0;
  entry.sp_max = kNeverExpires;
  entry.sp_warn = 7;
  entry.sp_inact = -1;
  entry.sp_expire = -1;
  entry.sp_flag = ~0UL;
  return &entry;
}
