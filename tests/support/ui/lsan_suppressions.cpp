// Memory the font configuration library keeps for the whole process on purpose; the leak
// checker of sanitized builds reads this list from the test program itself.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime looks for
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
