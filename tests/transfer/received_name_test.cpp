// The names received files are stored under, and the download folder that stores them.
#include "transfer/received_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_directory.h"
#include "transfer/download_folder.h"

namespace korvane {
namespace {

using testing::TempDirectory;

// Only the last path component survives, with both slash kinds as separators, and "empfangen"
// stands in when nothing usable is left. A leading dot or dash turns into an underscore, so a
// received file is neither hidden nor taken for an option. Each control character and each byte
// that is not valid UTF-8 becomes one underscore: the two bytes of the overlong slash give "__".
TEST(SafeReceivedName, MakesEverySentNameOnePlainName) {
  struct Case {
    // Holds a std::string because one case carries a NUL: its explicit length of 11 keeps the
    // bytes behind it, and the stored name must end before them.
    std::string sent;
    std::string stored;
  };
  // Has to be longer than kMaxNameBytes for the cut to show. The last case is one byte too long,
  // since "ü" takes two bytes, and loses the whole character rather than half of it.
  const std::string longName(300, 'a');
  for (const Case& c : {
           Case{"Bericht.txt", "Bericht.txt"},
           Case{"Grüße aus Köln.txt", "Grüße aus Köln.txt"},
           Case{"../../.profile", "_profile"},
           Case{"/etc/passwd", "passwd"},
           Case{"C:\\DOS\\COMMAND.COM", "COMMAND.COM"},
           Case{"dir/", "empfangen"},
           Case{"", "empfangen"},
           Case{".", "empfangen"},
           Case{"..", "empfangen"},
           Case{"a/..", "empfangen"},
           Case{"...", "_.."},
           Case{"-rf", "_rf"},
           Case{".bashrc", "_bashrc"},
           Case{"a\nb\x1b[2Jc\x7f", "a_b_[2Jc_"},
           Case{std::string("name\0hidden", 11), "name"},
           Case{"caf\xe9.txt", "caf_.txt"},  // Latin-1, no UTF-8
           Case{"\xc0\xaf.txt", "__.txt"},   // an overlong "/"
           Case{"\xed\xa0\x80x", "___x"},    // a surrogate
           Case{"\xf0\x9f\x98\x80.png", "\xf0\x9f\x98\x80.png"},
           Case{longName, std::string(kMaxNameBytes, 'a')},
           Case{std::string(kMaxNameBytes - 1, 'a') + "ü", std::string(kMaxNameBytes - 1, 'a')},
       }) {
    EXPECT_EQ(SafeReceivedName(c.sent), c.stored) << c.sent;
  }
}

// The number goes before the last dot only, so "archiv.tar.gz" becomes "archiv.tar (2).gz"; a name
// without a dot gets it at the end.
TEST(NumberedName, NumbersBeforeTheExtension) {
  EXPECT_EQ(NumberedName("Bericht.txt", 1), "Bericht (1).txt");
  EXPECT_EQ(NumberedName("archiv.tar.gz", 2), "archiv.tar (2).gz");
  EXPECT_EQ(NumberedName("README", 3), "README (3)");
  EXPECT_EQ(NumberedName("_bashrc", 1), "_bashrc (1)");
}

// A received file with the given content under the given handling; returns its stored name.
std::string Receive(DownloadFolder& folder, const std::string& sent, ExistingFile handling,
                    const std::string& content, bool succeeded = true) {
  std::unique_ptr<IncomingFile> file = folder.Receive(sent, handling);
  if (!file) return "(refused)";
  EXPECT_TRUE(file->Write(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
  EXPECT_EQ(file->Finish(succeeded), 0);
  // Asked for only after Finish, which may still move the file to another name when the first one
  // has been taken.
  return file->Name();
}

class DownloadFolderTest : public ::testing::Test {
 protected:
  // Sets the folder's own handling; Receive is given one per file as well, and these tests pass
  // the same value to both.
  std::unique_ptr<DownloadFolder> Open(ExistingFile existing) {
    return DownloadFolder::Open(dir.Path(), existing);
  }
  std::string Read(const std::string& name) { return TempDirectory::ReadAll(dir.File(name)); }
  TempDirectory dir;
  TempDirectory outside;
};

TEST_F(DownloadFolderTest, NewFileAppearsOnlyWhenFinished) {
  auto folder = Open(ExistingFile::KeepBoth);
  std::unique_ptr<IncomingFile> file = folder->Receive("../a b.txt", ExistingFile::KeepBoth);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Name(), "a b.txt");
  ASSERT_TRUE(file->Write(reinterpret_cast<const uint8_t*>("abc"), 3));
  // Until Finish(true) the bytes must not be visible under the final name, so nobody can pick up a
  // half-received file.
  EXPECT_FALSE(dir.Exists("a b.txt"));
  EXPECT_EQ(file->Finish(true), 0);
  EXPECT_EQ(Read("a b.txt"), "abc");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a b.txt"});  // no temporary file left
}

TEST_F(DownloadFolderTest, TakenNamesAsTheSettingSays) {
  struct Case {
    ExistingFile handling;
    bool succeeded;
    std::string stored;    // the name the received file ends under
    std::string original;  // what x.txt holds afterwards
    std::vector<std::string> names;
  };
  // Resume appends to the existing file itself, so even a failed receive leaves "oldnew";
  // Overwrite replaces it only on success and otherwise drops the new bytes.
  for (const Case& c : {
           Case{ExistingFile::KeepBoth, true, "x (1).txt", "old", {"x (1).txt", "x.txt"}},
           Case{ExistingFile::Overwrite, true, "x.txt", "new", {"x.txt"}},
           Case{ExistingFile::Resume, true, "x.txt", "oldnew", {"x.txt"}},
           // A failed receive never costs the existing file; what it got is kept beside it
           // only under a free name of its own.
           Case{ExistingFile::KeepBoth, false, "x (1).txt", "old", {"x (1).txt", "x.txt"}},
           Case{ExistingFile::Overwrite, false, "x.txt", "old", {"x.txt"}},
           Case{ExistingFile::Resume, false, "x.txt", "oldnew", {"x.txt"}},
       }) {
    // A fresh folder for each case, as an "x (1).txt" left by an earlier one would shift the
    // numbers and the list of names.
    TempDirectory here;
    TempDirectory::WriteAll(here.File("x.txt"), "old");
    auto folder = DownloadFolder::Open(here.Path(), c.handling);
    ASSERT_TRUE(folder);
    EXPECT_EQ(Receive(*folder, "x.txt", c.handling, "new", c.succeeded), c.stored);
    EXPECT_EQ(TempDirectory::ReadAll(here.File("x.txt")), c.original);
    EXPECT_EQ(here.Names(), c.names);
  }
}

TEST_F(DownloadFolderTest, ResumeStartsAtTheExistingLength) {
  auto folder = Open(ExistingFile::Resume);
  TempDirectory::WriteAll(dir.File("big.bin"), "12345");
  ASSERT_TRUE(folder->Find("big.bin"));
  EXPECT_EQ(folder->Find("big.bin")->length, 5);
  std::unique_ptr<IncomingFile> file = folder->Receive("big.bin", ExistingFile::Resume);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->ResumedFrom(), 5);
  // The padding cut never reaches into what was there.
  ASSERT_TRUE(file->Write(reinterpret_cast<const uint8_t*>("678"), 3));
  // The file holds 5 + 3 = 8 bytes here. A cut to 2 stops at the 5 that were there before, so only
  // the received part goes.
  ASSERT_TRUE(file->Truncate(2));
  EXPECT_EQ(file->Length(), 5);
  EXPECT_EQ(file->Finish(true), 0);
  EXPECT_EQ(Read("big.bin"), "12345");
}

TEST_F(DownloadFolderTest, NothingIsWrittenThroughALink) {
  TempDirectory::WriteAll(outside.File("target"), "keep");
  ASSERT_EQ(::symlink(outside.File("target").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::symlink(outside.Path().c_str(), dir.File("sub").c_str()), 0);
  for (ExistingFile handling :
       {ExistingFile::KeepBoth, ExistingFile::Overwrite, ExistingFile::Resume}) {
    auto folder = Open(handling);
    EXPECT_FALSE(folder->Find("link"));
    EXPECT_EQ(folder->OpenExistingForReading("link"), -1);
    // A link counts as a taken name under all three settings, so even Overwrite and Resume move on
    // to a number instead of following or replacing it.
    EXPECT_EQ(Receive(*folder, "link", handling, "evil"), "link (1)");
    // The folder part is dropped, so the file lands in the download folder and not behind the link
    // "sub", where a file of the same name would show the damage. Both results are removed
    // afterwards so that the next setting finds the same names free.
    EXPECT_EQ(Receive(*folder, "sub/target", handling, "evil"), "target");
    ::unlink(dir.File("link (1)").c_str());
    ::unlink(dir.File("target").c_str());
  }
  EXPECT_EQ(TempDirectory::ReadAll(outside.File("target")), "keep");
  EXPECT_EQ(outside.Names(), std::vector<std::string>{"target"});
}

TEST_F(DownloadFolderTest, AFolderUnderTheNameStays) {
  std::filesystem::create_directory(dir.File("d"));
  auto folder = Open(ExistingFile::Overwrite);
  // Overwrite applies to files only; a folder of that name makes the received file take the next
  // number.
  EXPECT_EQ(Receive(*folder, "d", ExistingFile::Overwrite, "x"), "d (1)");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("d")));
}

TEST_F(DownloadFolderTest, NameTakenMeanwhileGetsTheNextNumber) {
  auto folder = Open(ExistingFile::KeepBoth);
  std::unique_ptr<IncomingFile> file = folder->Receive("r.txt", ExistingFile::KeepBoth);
  ASSERT_TRUE(file);
  // The name was free when the receive began. Finish has to check again, or it would replace a
  // file that another program created in between.
  TempDirectory::WriteAll(dir.File("r.txt"), "other");
  EXPECT_EQ(file->Finish(true), 0);
  EXPECT_EQ(file->Name(), "r (1).txt");
  EXPECT_EQ(Read("r.txt"), "other");
}

TEST_F(DownloadFolderTest, FailedReceiveWithNothingLeavesNothing) {
  auto folder = Open(ExistingFile::KeepBoth);
  std::unique_ptr<IncomingFile> file = folder->Receive("e.txt", ExistingFile::KeepBoth);
  ASSERT_TRUE(file);
  // Destroyed without a call to Finish and with nothing written, the incoming file must take its
  // temporary file with it.
  file.reset();
  EXPECT_TRUE(dir.Names().empty());
}

TEST(DownloadFolder, MissingFolderIsNotOpened) {
  TempDirectory dir;
  EXPECT_FALSE(DownloadFolder::Open(dir.File("missing"), ExistingFile::KeepBoth));
}

}  // namespace
}  // namespace korvane
