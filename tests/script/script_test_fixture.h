// A folder for script files and the bytes of two small scripts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "script/script.h"
#include "script/script_file.h"
#include "support/temp_directory.h"

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

// The 21-byte file of a fresh script with one WAITFOR "login:".
inline const Bytes kLoginScript = {0xEA, 0x03, 0x01, 0x00, 0x0A, 0x00, 0x01, 0x00, 0xEB, 0x03, 0x01,
                                   0x00, 0x00, 0x06, 0x00, 0x6C, 0x6F, 0x67, 0x69, 0x6E, 0x3A};
inline const Bytes kEmptyScript = {0xEA, 0x03, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00};

class ScriptFileTest : public ::testing::Test {
 protected:
  static std::unique_ptr<Script> LoginScript() {
    auto script = std::make_unique<Script>();
    script->Append(std::make_unique<ScriptStatement>(StatementKind::WAITFOR, 0, "login:"));
    return script;
  }

  Bytes Saved(const Script& script) {
    EXPECT_TRUE(SaveScript(script, dir_.File("T.SCR")));
    return dir_.ReadFile("T.SCR");
  }

  TempDirectory dir_;
};

}  // namespace korvane::testing
