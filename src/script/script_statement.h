// One statement of a script: its kind, a 16-bit Value (the DELAY duration in milliseconds,
// read as unsigned) and a Text (the argument of WAITFOR, PUTSTR and STARTLOG; 8-bit ANSI,
// any length, never empty: an empty text is kept as none). Stored as type 1003: Kind (1
// byte), Value (2 bytes), Text (length word and bytes).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "persist/object_stream.h"
#include "persist/owned_text.h"
#include "persist/streamable_object.h"
#include "script/statement_kind.h"

namespace korvane {

class ScriptStatement final : public StreamableObject {
 public:
  static constexpr uint16_t kTypeId = 1003;

  // An EMPTY statement with Value 0 and no text.
  ScriptStatement() = default;
  // Copies the text; a missing or empty text gives none.
  explicit ScriptStatement(StatementKind kind, uint16_t value = 0,
                           std::optional<std::string_view> text = std::nullopt)
      : kind_(kind), value_(value), text_(MakeOwnedText(text)) {}

  // The load function of type 1003.
  static std::unique_ptr<StreamableObject> Load(ObjectStream& stream);

  uint16_t TypeId() const override { return kTypeId; }
  void Store(ObjectStream& stream) const override;

  StatementKind Kind() const { return kind_; }
  void SetKind(StatementKind kind) { kind_ = kind; }
  uint16_t Value() const { return value_; }
  void SetValue(uint16_t value) { value_ = value; }
  const OwnedText& Text() const { return text_; }
  // A missing or empty text gives none.
  void SetText(std::optional<std::string_view> text) { text_ = MakeOwnedText(text); }

  friend bool operator==(const ScriptStatement& a, const ScriptStatement& b) {
    return a.kind_ == b.kind_ && a.value_ == b.value_ && a.text_ == b.text_;
  }

 private:
  StatementKind kind_ = StatementKind::EMPTY;
  uint16_t value_ = 0;
  OwnedText text_;
};

}  // namespace korvane
