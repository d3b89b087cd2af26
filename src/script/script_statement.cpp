/*
 * Reads and writes a statement's fields by position alone, so Load and Store must keep the same
 * order; a kind byte above 5 is loaded unchanged, not refused.
 */
#include "script/script_statement.h"

namespace korvane {

std::unique_ptr<StreamableObject> ScriptStatement::Load(ObjectStream& stream) {
  auto statement = std::make_unique<ScriptStatement>();
  statement->kind_ = static_cast<StatementKind>(stream.ReadByte());
  statement->value_ = stream.ReadWord();
  statement->text_ = stream.ReadText();
  return statement;
}

void ScriptStatement::Store(ObjectStream& stream) const {
  stream.WriteByte(static_cast<uint8_t>(kind_));
  stream.WriteWord(value_);
  stream.WriteText(text_);
}

}  // namespace korvane
