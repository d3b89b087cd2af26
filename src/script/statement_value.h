// What a statement's value box shows and what its value dialog edits. A DELAY's value is its
// duration in milliseconds (Value, 0 to 65535), entered as digits and shown as "2000 ms"; every
// other kind's value is its Text, at most 39 characters in the dialog, shown as it is, or as
// "»Kein Wert«" when it has none. Texts here are UTF-8, as the windows take them; the
// statement keeps its text in ANSI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/script_statement.h"

namespace korvane {

// The value box of a statement without a text.
inline constexpr char kNoValueText[] = "»Kein Wert«";
// The unit after a DELAY's duration.
inline constexpr char kDurationUnit[] = "ms";
// The most characters the value dialog takes for a text, and digits for a duration.
inline constexpr int kMaxValueText = 39;
inline constexpr int kMaxDurationDigits = 5;

enum class ValueEntry : uint8_t {
  Text,      // the statement's Text, any characters of the ANSI set
  Duration,  // a DELAY's Value in milliseconds, digits only
};

ValueEntry ValueEntryOf(StatementKind kind);

// The value box's text: "2000 ms" for a DELAY, otherwise the Text or kNoValueText.
std::string ValueBoxText(const ScriptStatement& statement);

// What the value dialog starts with: the duration's digits, or the first 39 characters of the
// Text (empty without one).
std::string InitialValueEntry(const ScriptStatement& statement);

// A duration as typed: 1 to 5 digits, at most 65535; nothing otherwise.
std::optional<uint16_t> ParseDuration(std::string_view entry);

// Whether the entry can be a value: a duration, or a text of at most 39 characters that the
// ANSI set holds (empty, too: no text).
bool IsValidValueEntry(ValueEntry entry, std::string_view text);

// Stores an entry the dialog accepted: a DELAY's duration in Value, any other kind's entry as
// its Text (an empty entry as no text). False, and nothing changes, for an entry that is not
// valid.
bool ApplyValueEntry(ScriptStatement& statement, std::string_view entry);

}  // namespace korvane
