/*
 * Checks that KeepDamagedCopy copies a file next to itself and returns the new name, taking
 * ".defekt" first and ".defekt-2" when that exists, while the file itself stays in place.
 */
#include "persist/damaged_file.h"

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(DamagedFileTest, CopiesAsideWithoutOverwritingAnEarlierCopy) {
  TempDirectory dir;
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("KORVANE.STM"), "first damage"));
  EXPECT_EQ(KeepDamagedCopy(dir.File("KORVANE.STM")), dir.File("KORVANE.STM.defekt"));
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("KORVANE.STM"), "second damage"));
  EXPECT_EQ(KeepDamagedCopy(dir.File("KORVANE.STM")), dir.File("KORVANE.STM.defekt-2"));
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("KORVANE.STM.defekt")), "first damage");
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("KORVANE.STM.defekt-2")), "second damage");
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("KORVANE.STM")), "second damage");

  // Without a file there is nothing to copy, so no name comes back.
  EXPECT_EQ(KeepDamagedCopy(dir.File("MISSING.STM")), std::nullopt);
}

}  // namespace
}  // namespace korvane
