// Profile files (KORVANE.INI and the like): "[section]" headers and "key=value" lines. Names of
// sections and keys match without regard to case; a missing file, section or key reads as the
// caller's fallback. A write changes the one line it is about and keeps every other line and
// comment; it creates the section, the file and its folder as needed and replaces the file
// through a temporary file beside it, so a crash never leaves half a file.
//
// The file is UTF-8 on disk. The plain functions take and return ANSI (Windows-1252) bytes, as
// the rest of the program holds its text; the ...Utf8 reader serves values that are host paths.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// The value of key in section, surrounding blanks removed and one pair of matching quotes
// ("..." or '...') taken off; fallback when the file, the section or the key is missing.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view fallback, const std::string& file);

// The number at the start of the value (optional sign, decimal digits); fallback when the key
// is missing or its value does not start with a number.
int ReadProfileInt(std::string_view section, std::string_view key, int fallback,
                   const std::string& file);

// ReadProfileString with section, key, fallback and result all in UTF-8.
std::string ReadProfileStringUtf8(std::string_view section, std::string_view key,
                                  std::string_view fallback, const std::string& file);

// Every key of section with its value, in UTF-8 and in the order of the file, each as
// ReadProfileStringUtf8 gives it (a key that stands twice is there twice; the first counts).
// Empty when the file or the section is missing.
std::vector<std::pair<std::string, std::string>> ReadProfileSectionUtf8(std::string_view section,
                                                                        const std::string& file);

// Why the file cannot be read: the system's error code (errno), or 0 when it can be read or
// does not exist (a missing file reads as empty, which is no error).
int ProfileReadError(const std::string& file);

// Sets key=value in section. False when the file cannot be written, or when the names or the
// value cannot be stored on one line (a line break anywhere, "=" in the key, "]" in the
// section, an empty key or section, a key that would read as a header or a comment).
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& file);

// Removes the key (the value of a null write). True when it is gone afterwards.
bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& file);

// Removes the section with every line in it (the key of a null write).
bool DeleteProfileSection(std::string_view section, const std::string& file);

}  // namespace korvane
