/*
 * Checks the one-line text for a running transfer and the transfer settings read from an INI file.
 * The formatting functions are tried on fixed numbers; then one text object takes a series of
 * progress reports with the time passed in, so each result depends on the reports before it. The
 * settings cases each rewrite the same file and load it again.
 */
#include "shell/transfer_progress_text.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/profile.h"
#include "shell/transfer_settings.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

TEST(TransferProgressText, RatesAndTimes) {
  // The units step by 1024: 11571 / 1024 gives 11,3 and 1258291 / 1048576 gives 1,2.
  EXPECT_EQ(RateText(850), "850 B/s");
  EXPECT_EQ(RateText(11571), "11,3 kB/s");
  EXPECT_EQ(RateText(1258291), "1,2 MB/s");
  EXPECT_EQ(TimeLeftText(8), "0:08");
  EXPECT_EQ(TimeLeftText(725), "12:05");
  EXPECT_EQ(TimeLeftText(3723), "1:02:03");
}

TEST(TransferProgressText, RateCountsFromTheFilesFirstBytesAndStartsAgainPerFile) {
  TransferProgressText text;
  const auto take = [&](PaketoProgress p, uint32_t ms) { return AnsiToUtf8(text.Take(p, ms)); };
  // A resumed file: 50000 bytes were there; the rate counts what came since.
  EXPECT_EQ(take({PAKETO_ZMODEM, PAKETO_STAGE_FILE_START, "a.bin", 1, 50000, 150000}, 1000),
            "ZModem a.bin: 50000 von 150000 Bytes");
  // 10240 new bytes in 1000 ms are 10,0 kB/s; the 89760 still to come need about 8.8 s, shown as
  // 0:09.
  EXPECT_EQ(take({PAKETO_ZMODEM, PAKETO_STAGE_DATA, "a.bin", 1, 60240, 150000}, 2000),
            "ZModem a.bin: 60240 von 150000 Bytes, 10,0 kB/s, noch 0:09");
  EXPECT_EQ(take({PAKETO_ZMODEM, PAKETO_STAGE_FILE_DONE, "a.bin", 1, 150000, 150000}, 10000),
            "ZModem a.bin: 150000 von 150000 Bytes, 10,9 kB/s");
  // The next file, with no size told.
  EXPECT_EQ(take({PAKETO_ZMODEM, PAKETO_STAGE_DATA, "b", 2, 0, -1}, 10500), "ZModem b: 0 Bytes");
  // Counted from this file's first report at 10500 ms, although no start stage came; without a
  // size there is no time left.
  EXPECT_EQ(take({PAKETO_ZMODEM, PAKETO_STAGE_DATA, "b", 2, 500, -1}, 11500),
            "ZModem b: 500 Bytes, 500 B/s");
}

TEST(TransferSettings, FolderAndTakenNamesFromTheProfile) {
  testing::TempDirectory dir;
  const std::string ini = dir.File("KORVANE.INI");
  struct Case {
    std::string lines;
    std::string folder;
    int32_t existing;
    bool autoStart = true;
  };
  // Section, key and value match in either case, umlauts included. A relative folder goes below
  // the program's, and an unknown word falls back to resuming.
  for (const Case& c : {
           Case{"", "/prog/", PAKETO_EXISTING_RESUME},
           Case{"[Übertragung]\nDownload-Ordner=/data/Empfang\nVorhandene-Datei=Behalten\n",
                "/data/Empfang/", PAKETO_EXISTING_KEEP_BOTH},
           Case{"[übertragung]\ndownload-ordner=Ablage/\nvorhandene-datei=überschreiben\n",
                "/prog/Ablage/", PAKETO_EXISTING_OVERWRITE},
           Case{"[Übertragung]\nDownload-Ordner=\nVorhandene-Datei=Unsinn\n", "/prog/",
                PAKETO_EXISTING_RESUME},
           Case{"[Übertragung]\nZModem-Automatisch=N\n", "/prog/", PAKETO_EXISTING_RESUME, false},
           Case{"[Übertragung]\nZModem-Automatisch=j\n", "/prog/", PAKETO_EXISTING_RESUME, true},
       }) {
    ASSERT_TRUE(testing::TempDirectory::WriteAll(ini, c.lines));
    const TransferSettings s = LoadTransferSettings(ini, "/prog/");
    EXPECT_EQ(s.downloadFolder, c.folder) << c.lines;
    EXPECT_EQ(s.existing, c.existing) << c.lines;
    EXPECT_EQ(s.zmodemAutoStart, c.autoStart) << c.lines;
  }
}

}  // namespace
}  // namespace korvane
