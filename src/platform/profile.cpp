// Profile files: the file is read whole into lines, looked up or changed, and written back
// through a temporary file and a rename.

#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/charset.h"
#include "platform/posix_io.h"
#include "platform/utf8.h"

namespace korvane {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Writers in this process take turns, so two writes do not each keep the other's change out.
std::mutex write_mutex;

std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// One code point of UTF-8 text starting at i (advancing i); a malformed byte passes as itself.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const size_t start = i;
  return DecodeUtf8(s, i).value_or(static_cast<uint8_t>(s[start]));
}

// Lower case for the letters the program's character set has in both cases.
uint32_t FoldCase(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  switch (cp) {
    case 0x160:
      return 0x161;  // S with caron
    case 0x152:
      return 0x153;  // OE
    case 0x17D:
      return 0x17E;  // Z with caron
    case 0x178:
      return 0xFF;  // Y with diaeresis
    default:
      return cp;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  return i == a.size() && j == b.size();
}

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key
  std::string_view value;  // for a key
};

ParsedLine Parse(std::string_view line) {
  std::string_view text = Trim(line);
  ParsedLine parsed;
  if (text.empty() || text[0] == ';' || text[0] == '#') return parsed;
  if (text[0] == '[') {
    size_t close = text.find(']');
    parsed.kind = LineKind::kSection;
    parsed.name = Trim(text.substr(1, close == std::string_view::npos ? close : close - 1));
    return parsed;
  }
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) return parsed;
  parsed.kind = LineKind::kKey;
  parsed.name = Trim(text.substr(0, eq));
  parsed.value = Trim(text.substr(eq + 1));
  return parsed;
}

// The lines of one profile file, in UTF-8, without their line ends.
struct Document {
  std::vector<std::string> lines;
  bool bom = false;
  bool crlf = false;  // the file ends its lines with CR LF

  // [first, end) of the first section of that name: first is the header; npos when missing.
  std::pair<size_t, size_t> FindSection(std::string_view section) const {
    size_t first = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
      ParsedLine p = Parse(lines[i]);
      if (p.kind != LineKind::kSection) continue;
      if (first != std::string::npos) return {first, i};
      if (SameName(p.name, section)) first = i;
    }
    return {first, lines.size()};
  }

  std::optional<size_t> FindKey(std::pair<size_t, size_t> range, std::string_view key) const {
    if (range.first == std::string::npos) return std::nullopt;
    for (size_t i = range.first + 1; i < range.second; ++i) {
      ParsedLine p = Parse(lines[i]);
      if (p.kind == LineKind::kKey && SameName(p.name, key)) return i;
    }
    return std::nullopt;
  }
};

// Reads the file; nothing when it cannot be read. A file that is not UTF-8 (an older ANSI one)
// is taken as ANSI.
std::optional<Document> Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string text = content.str();
  Document doc;
  if (text.starts_with(kUtf8Bom)) {
    doc.bom = true;
    text.erase(0, kUtf8Bom.size());
  }
  if (!IsValidUtf8(text)) text = AnsiToUtf8(text);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      doc.crlf = true;
      line.pop_back();
    }
    doc.lines.push_back(std::move(line));
    start = end + 1;
  }
  return doc;
}

// Replaces the file with the document, through an atomic save (a crash never leaves half a
// file), creating its folder when needed.
bool Save(const Document& doc, const std::string& file) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);

  std::string text = doc.bom ? std::string(kUtf8Bom) : std::string();
  for (const std::string& line : doc.lines) {
    text += line;
    text += doc.crlf ? "\r\n" : "\n";
  }
  AtomicFile save(file);
  save.Write(text);
  return save.Commit();
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

bool ValidSection(std::string_view section) {
  return !Trim(section).empty() && !HasLineBreak(section) &&
         section.find(']') == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
  std::string_view name = Trim(key);
  return !name.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         name[0] != '[' && name[0] != ';' && name[0] != '#';
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Applies change to the document of the file (an empty one when the file is missing) and saves
// it when change returns true.
template <typename Change>
bool Modify(const std::string& file, Change change) {
  std::lock_guard lock(write_mutex);
  std::error_code ec;
  std::optional<Document> doc = Load(file);
  if (!doc) {
    if (std::filesystem::exists(file, ec)) return false;  // there but unreadable: keep it
    doc.emplace();
  }
  if (!change(*doc)) return true;  // nothing to change
  return Save(*doc, file);
}

}  // namespace

std::string ReadProfileStringUtf8(std::string_view section, std::string_view key,
                                  std::string_view fallback, const std::string& file) {
  std::optional<Document> doc = Load(file);
  if (!doc) return std::string(fallback);
  std::optional<size_t> line = doc->FindKey(doc->FindSection(Trim(section)), Trim(key));
  if (!line) return std::string(fallback);
  return std::string(Unquote(Parse(doc->lines[*line]).value));
}

std::vector<std::pair<std::string, std::string>> ReadProfileSectionUtf8(std::string_view section,
                                                                        const std::string& file) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::optional<Document> doc = Load(file);
  if (!doc) return entries;
  const auto [first, end] = doc->FindSection(Trim(section));
  if (first == std::string::npos) return entries;
  for (size_t i = first + 1; i < end; ++i) {
    ParsedLine p = Parse(doc->lines[i]);
    if (p.kind == LineKind::kKey) entries.emplace_back(p.name, Unquote(p.value));
  }
  return entries;
}

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view fallback, const std::string& file) {
  std::optional<Document> doc = Load(file);
  if (!doc) return std::string(fallback);
  std::optional<size_t> line =
      doc->FindKey(doc->FindSection(AnsiToUtf8(Trim(section))), AnsiToUtf8(Trim(key)));
  if (!line) return std::string(fallback);
  return Utf8ToAnsi(Unquote(Parse(doc->lines[*line]).value));
}

int ReadProfileInt(std::string_view section, std::string_view key, int fallback,
                   const std::string& file) {
  std::string value = ReadProfileString(section, key, "", file);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  if (i >= value.size() || value[i] < '0' || value[i] > '9') return fallback;
  long long n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    if (n > 0x80000000LL) n = 0x80000000LL;  // saturate
  }
  if (negative) n = -n;
  if (n > INT32_MAX) n = INT32_MAX;
  return static_cast<int>(n);
}

int ProfileReadError(const std::string& file) {
  const int fd =
      RetryOnInterrupt([&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  struct stat info;
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  ::close(fd);
  return error;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& file) {
  if (!ValidSection(section) || !ValidKey(key) || HasLineBreak(value)) return false;
  std::string section8 = AnsiToUtf8(Trim(section));
  std::string key8 = AnsiToUtf8(Trim(key));
  std::string value8 = AnsiToUtf8(value);
  std::string entry = key8 + "=" + value8;
  return Modify(file, [&](Document& doc) {
    auto range = doc.FindSection(section8);
    if (std::optional<size_t> line = doc.FindKey(range, key8)) {
      // The key keeps the spelling the file has.
      std::string changed = std::string(Parse(doc.lines[*line]).name) + "=" + value8;
      if (doc.lines[*line] == changed) return false;
      doc.lines[*line] = changed;
    } else if (range.first != std::string::npos) {
      // After the section's last line that is not blank, so blank lines before the next
      // header stay where they are.
      size_t last = range.first;
      for (size_t i = range.first + 1; i < range.second; ++i)
        if (!Trim(doc.lines[i]).empty()) last = i;
      doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(last + 1), entry);
    } else {
      if (!doc.lines.empty() && !Trim(doc.lines.back()).empty()) doc.lines.emplace_back();
      doc.lines.push_back("[" + section8 + "]");
      doc.lines.push_back(entry);
    }
    return true;
  });
}

bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& file) {
  std::string section8 = AnsiToUtf8(Trim(section));
  std::string key8 = AnsiToUtf8(Trim(key));
  return Modify(file, [&](Document& doc) {
    std::optional<size_t> line = doc.FindKey(doc.FindSection(section8), key8);
    if (!line) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
  });
}

bool DeleteProfileSection(std::string_view section, const std::string& file) {
  std::string section8 = AnsiToUtf8(Trim(section));
  return Modify(file, [&](Document& doc) {
    auto [first, end] = doc.FindSection(section8);
    if (first == std::string::npos) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(first),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
  });
}

}  // namespace korvane
