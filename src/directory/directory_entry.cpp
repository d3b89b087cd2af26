/*
 * Moves an entry between its three owned texts, the object stream and the fixed-column dialog
 * line. Load reads the texts in the order Store writes them, and CreateFromLine cuts at the
 * columns where LineText puts them.
 */
#include "directory/directory_entry.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvane {

namespace {

// A part of a directory line: [begin, begin + width) as far as the line goes, without its
// trailing blanks.
std::string_view LinePart(std::string_view line, std::size_t begin, std::size_t width) {
  // A short line may end before this column, and substr would throw for a start beyond the end.
  if (begin >= line.size()) return {};
  std::string_view part = line.substr(begin, width);
  std::size_t end = part.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
}

std::string_view TextOrEmpty(const OwnedText& text) {
  return text ? std::string_view(*text) : std::string_view();
}

}  // namespace

DirectoryEntry::DirectoryEntry(std::optional<std::string_view> name,
                               std::optional<std::string_view> phone,
                               std::optional<std::string_view> script_name)
    : name_(MakeOwnedText(name)),
      phone_(MakeOwnedText(phone)),
      script_name_(MakeOwnedText(script_name)) {}

std::unique_ptr<DirectoryEntry> DirectoryEntry::Create(
    std::optional<std::string_view> name, std::optional<std::string_view> phone,
    std::optional<std::string_view> script_name) {
  return std::make_unique<DirectoryEntry>(name, phone, script_name);
}

std::unique_ptr<DirectoryEntry> DirectoryEntry::CreateFromLine(std::string_view line) {
  // Without a zero byte find gives npos, the largest value, so the minimum is then the read limit.
  line = line.substr(0, std::min(line.find('\0'), kMaxLineRead));
  return Create(LinePart(line, 0, kNameWidth), LinePart(line, kNameWidth, kPhoneWidth),
                LinePart(line, kScriptColumn, kMaxScriptRead));
}

std::unique_ptr<StreamableObject> DirectoryEntry::Load(ObjectStream& stream) {
  auto entry = std::make_unique<DirectoryEntry>();
  entry->name_ = stream.ReadText();
  entry->phone_ = stream.ReadText();
  entry->script_name_ = stream.ReadText();
  return entry;
}

void DirectoryEntry::Store(ObjectStream& stream) const {
  stream.WriteText(name_);
  stream.WriteText(phone_);
  stream.WriteText(script_name_);
}

std::string DirectoryEntry::LineText() const {
  const std::string_view name = TextOrEmpty(name_);
  const std::string_view phone = TextOrEmpty(phone_);
  const std::string_view script = TextOrEmpty(script_name_);
  // This bound also keeps the writes below inside the buffer: a script name of 121 characters from
  // column 30 puts its terminator at index 151, the last of 152.
  if (name.size() + phone.size() + script.size() > kMaxLineText) {
    return std::string(kOverlongLine);
  }
  // A zero-terminated line as the columns are filled in: blanks, then each text with its
  // terminator, the name's and the number's terminators turned back into blanks.
  std::vector<char> line(kScriptColumn + kMaxLineText + 1, '\0');
  std::fill_n(line.begin(), kMaxLineText, ' ');
  auto put = [&line](std::size_t column, std::string_view text) {
    std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(column));
    line[column + text.size()] = '\0';
    return column + text.size();
  };
  // The order matters, as later texts cover earlier ones and the last terminator ends the line. A
  // 20-character number fills 13 to 32; the script name "AB" then takes 30 and 31, and its
  // terminator at 32 cuts off the rest. Without a script name the line ends at 30.
  line[put(0, name)] = ' ';
  line[put(kNameWidth, phone)] = ' ';
  put(kScriptColumn, script);
  return std::string(line.data());
}

}  // namespace korvane
