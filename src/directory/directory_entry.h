// One entry of the phone directory: the name shown, the number handed to the dial command and
// the base name of the script to run once connected (without folder and ".SCR"). Each text is
// 8-bit ANSI and never empty (an empty text is kept as none). Stored as type 1000: the three
// texts in the order Name, Phone, ScriptName.
//
// The directory dialog shows an entry as one line of fixed columns (LineText) and rebuilds the
// entry from its line (CreateFromLine): name in columns 1-13, number in 14-29, a blank, the
// script name from column 31. An entry whose name has at most 13, number at most 16 and script
// name at most 40 characters, none ending in a blank, comes back equal from its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "persist/object_stream.h"
#include "persist/owned_text.h"
#include "persist/streamable_object.h"

namespace korvane {

class DirectoryEntry final : public StreamableObject {
 public:
  static constexpr uint16_t kTypeId = 1000;
  // Column widths of a directory line and its longest form.
  static constexpr std::size_t kNameWidth = 13;
  static constexpr std::size_t kPhoneWidth = 16;
  static constexpr std::size_t kScriptColumn = 30;  // 0-based: column 31
  static constexpr std::size_t kMaxLineText = 121;
  // What CreateFromLine looks at, and keeps of the script name.
  static constexpr std::size_t kMaxLineRead = 255;
  static constexpr std::size_t kMaxScriptRead = 40;
  // The line of an entry whose texts together are longer than kMaxLineText.
  static constexpr std::string_view kOverlongLine = "Shit happens too much";

  DirectoryEntry() = default;
  // Copies the texts; empty texts become none.
  DirectoryEntry(std::optional<std::string_view> name, std::optional<std::string_view> phone,
                 std::optional<std::string_view> script_name);

  static std::unique_ptr<DirectoryEntry> Create(std::optional<std::string_view> name,
                                                std::optional<std::string_view> phone,
                                                std::optional<std::string_view> script_name);
  // The entry of a directory line: columns 1-13, 14-29 and 31 to the end (at most 40
  // characters of it), each without its trailing blanks; an empty part becomes none. At most
  // the first 255 characters of the line are looked at.
  static std::unique_ptr<DirectoryEntry> CreateFromLine(std::string_view line);
  // The load function of type 1000.
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream);

  uint16_t TypeId() const override { return kTypeId; }
  void Store(ObjectStream& stream) const override;

  const OwnedText& Name() const { return name_; }
  const OwnedText& Phone() const { return phone_; }
  const OwnedText& ScriptName() const { return script_name_; }

  // The directory line. Each text is written at its column's start over a line of 121 blanks:
  // a name longer than 13 or a number longer than 16 characters runs into the next column and
  // is partly covered by the next text. Texts longer than 121 characters together give
  // kOverlongLine.
  std::string LineText() const;

  friend bool operator==(const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.name_ == b.name_ && a.phone_ == b.phone_ && a.script_name_ == b.script_name_;
  }

 private:
  OwnedText name_;
  OwnedText phone_;
  OwnedText script_name_;
};

}  // namespace korvane
