// The profile reader and writer over any file contents. The input's first line names what is
// asked, as up to three fields split by the byte 0x01: section, key and a value to write; the
// rest is the file. Every reader runs on the names given and on the program's own; a write that
// succeeds must read back as written, and must leave the other keys' values as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "scratch_file.h"

namespace {

struct Query {
  std::string section;
  std::string key;
};

// The program's own names (ANSI), so lookups also meet the sections it really reads.
const std::vector<Query>& ProgramNames() {
  static const std::vector<Query> names = {{"Korvane", "Modem-Init"},
                                           {"Korvane",
                                            "W\xE4hl-Pr\xE4"
                                            "fix"},
                                           {"Korvane", "Echo"},
                                           {"Korvane", "Terminal"},
                                           {"Schnittstellen", "COM1"},
                                           {"Schnittstellen", "Tempo"},
                                           {"Rufnummern", "555-0100"}};
  return names;
}

std::vector<std::string> Fields(std::string_view header) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = header.find('\x01', start);
    fields.emplace_back(header.substr(start, end - start));
    if (end == std::string_view::npos || fields.size() == 3) break;
    start = end + 1;
  }
  return fields;
}

// Whether two names could be the same key to the profile (which ignores case and surrounding
// blanks): any name with a byte outside ASCII counts as possibly the same.
bool MayBeSameName(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
  };
  a = trim(a);
  b = trim(b);
  for (std::string_view s : {a, b})
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void ReadAll(const Query& q, const std::string& file) {
  (void)korvane::ReadProfileString(q.section, q.key, "-", file);
  (void)korvane::ReadProfileInt(q.section, q.key, -1, file);
  (void)korvane::ReadProfileStringUtf8(q.section, q.key, "-", file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view header =
      newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
  const std::string_view contents =
      newline == std::string_view::npos ? input : input.substr(newline + 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.data());
  const std::string file = korvane::fuzz::Scratch().Write("KORVANE.INI", bytes, contents.size());

  const std::vector<std::string> fields = Fields(header);
  Query asked{fields[0], fields.size() > 1 ? fields[1] : std::string()};
  ReadAll(asked, file);
  for (const Query& q : ProgramNames()) ReadAll(q, file);
  if (fields.size() < 3) return 0;

  // A value the reader gives back unchanged: no surrounding blanks, no quotes to take off.
  std::string value = fields[2];
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '\r'))
    value.erase(0, 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
    value.pop_back();
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.insert(0, "x");

  std::vector<std::string> others;
  for (const Query& q : ProgramNames())
    others.push_back(korvane::ReadProfileString(q.section, q.key, "\x02", file));
  if (!korvane::WriteProfileString(asked.section, asked.key, value, file)) return 0;
  if (korvane::ReadProfileString(asked.section, asked.key, "\x02", file) != value) std::abort();
  for (size_t i = 0; i < ProgramNames().size(); ++i) {
    const Query& q = ProgramNames()[i];
    if (MayBeSameName(asked.key, q.key)) continue;
    if (korvane::ReadProfileString(q.section, q.key, "\x02", file) != others[i]) std::abort();
  }
  (void)korvane::DeleteProfileKey(asked.section, asked.key, file);
  (void)korvane::DeleteProfileSection(asked.section, file);
  return 0;
}
