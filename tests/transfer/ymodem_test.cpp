// YMODEM batch: block 0 on its own, and the library against lrzsz (sb, rb) over a
// pseudo-terminal line with several files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "transfer/line_session.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"
#include "transfer/ymodem_header.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::LineOutcome;
using testing::LineSession;

// The zero fill supplies the NUL after the text and the empty rest of a header block; the text
// must not be longer than size.
std::vector<uint8_t> Block(const std::string& text, size_t size = 128) {
  std::vector<uint8_t> b(size, 0);
  std::memcpy(b.data(), text.data(), text.size());
  return b;
}

TEST(YmodemHeader, ParsesWhatSendersWrite) {
  struct Case {
    std::string text;
    std::string name;
    int64_t size;
    int64_t modified;
  };
  // The explicit lengths keep the embedded NULs, and the literals are split after \0 because a
  // digit right behind it would join the octal escape: "\05" is one character. The date field is
  // octal text, hence the octal literal beside it. A size that is absent, not a number or too
  // large for 64 bits gives -1 without spoiling the name, and an empty name still parses as a
  // header.
  for (const Case& c : {
           Case{std::string("a.txt\0"
                            "1234 14371573642 100644 0 1 1234",
                            38),
                "a.txt", 1234, 014371573642},
           Case{std::string("b\0"
                            "5",
                            3),
                "b", 5, 0},
           Case{std::string("c\0", 2), "c", -1, 0},
           Case{std::string("d\0"
                            "x12",
                            5),
                "d", -1, 0},
           Case{std::string("e\0"
                            "99999999999999999999",
                            22),
                "e", -1, 0},
           Case{std::string("\0", 1), "", -1, 0},
       }) {
    const std::vector<uint8_t> block = Block(c.text);
    const std::optional<YmodemHeader> h = ParseYmodemHeader(block.data(), block.size());
    ASSERT_TRUE(h) << c.name;
    EXPECT_EQ(h->name, c.name);
    EXPECT_EQ(h->size, c.size) << c.name;
    EXPECT_EQ(h->modified, c.modified) << c.name;
  }
  // A name that fills the block without its NUL is no header.
  const std::vector<uint8_t> full(128, 'x');
  EXPECT_FALSE(ParseYmodemHeader(full.data(), full.size()));
}

TEST(YmodemHeader, BuildsWhatItParses) {
  for (const YmodemHeader& h :
       {YmodemHeader{"Grüße.txt", 0, 0}, YmodemHeader{"x y", 1048576, 1700000000},
        YmodemHeader{std::string(200, 'n'), 7, 1}}) {
    const std::vector<uint8_t> block = BuildYmodemHeader(h);
    // The 100 only tells this test's short names from its long one; it is not the builder's limit.
    // A name of 200 bytes cannot fit into 128, so that header needs the large block.
    EXPECT_EQ(block.size(), h.name.size() < 100 ? 128u : 1024u);
    const std::optional<YmodemHeader> back = ParseYmodemHeader(block.data(), block.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, h.name);
    EXPECT_EQ(back->size, h.size);
    EXPECT_EQ(back->modified, h.modified);
  }
  // A header without a name is the block that closes a YMODEM batch, and it has to be zero
  // throughout.
  const std::vector<uint8_t> end = BuildYmodemHeader({});
  EXPECT_EQ(end, std::vector<uint8_t>(128, 0));
}

std::string Tail(const std::string& log) {
  return log.size() > 400 ? log.substr(log.size() - 400) : log;
}

// The name has no directory part, so it serves both as the file's name on disk and as the name
// expected in the progress reports.
struct Sample {
  std::string name;
  size_t size;
};

// Names with blanks and umlauts; the sizes around the block boundaries, an empty file and one
// that ends in bytes that look like padding.
const std::vector<Sample> kSamples = {
    {"leer.bin", 0},     {"ein Byte.bin", 1}, {"Grüße aus Köln.txt", 127}, {"b128.bin", 128},
    {"b1023.bin", 1023}, {"b1024.bin", 1024}, {"b1025.bin", 1025},         {"groß.bin", 1 << 20},
};

// The same sample and seed give the same bytes again, so the tests recompute the expected content
// after the transfer instead of keeping it. The seed at the check must therefore match the one
// used for writing.
Bytes ContentOf(const Sample& s, unsigned seed) {
  Bytes b = testing::SampleBytes(s.size, seed);
  if (s.size == 1025) b.back() = 0x1A;  // the size, not the padding, says where the file ends
  return b;
}

class YmodemLrzszTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
    // rely on a usable session.
    if (!testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz is not installed";
    ASSERT_TRUE(session.Ready()) << "cannot open the pseudo-terminal as a comm port";
  }
  testing::TempDirectory folder;
  LineSession session;
};

// Take is static because it is passed as a plain function pointer; the object comes back through
// the context pointer. The names are copied into strings, so the checks after the transfer do not
// depend on the lifetime of the report.
struct Reports {
  std::vector<std::string> started;
  std::vector<std::string> done;
  static bool Take(void* context, const PaketoProgress* p) {
    auto* self = static_cast<Reports*>(context);
    if (p->stage == PAKETO_STAGE_FILE_START) self->started.emplace_back(p->fileName);
    if (p->stage == PAKETO_STAGE_FILE_DONE) self->done.emplace_back(p->fileName);
    return true;
  }
};

TEST_F(YmodemLrzszTest, LibrarySendsABatchToRb) {
  std::vector<std::string> paths;
  testing::TempDirectory sources;
  for (size_t i = 0; i < kSamples.size(); ++i) {
    paths.push_back(sources.File(kSamples[i].name));
    testing::WriteWholeFile(paths.back(), ContentOf(kSamples[i], static_cast<unsigned>(i + 30)));
  }
  std::vector<const char*> files;
  // These pointers refer to the strings in paths, so they are taken only once that vector is
  // complete: a later push_back could move the strings and leave the pointers dangling.
  for (const std::string& p : paths) files.push_back(p.c_str());
  Reports reports;
  const PaketoCallbacks callbacks{sizeof(PaketoCallbacks), &Reports::Take, nullptr, &reports};
  LineOutcome out = session.SendWith(
      [&](uint8_t port) {
        return PAKETO_SEND(PAKETO_YMODEM, files.data(), static_cast<uint32_t>(files.size()), port,
                           &callbacks);
      },
      {"rb"}, folder.Path());
  EXPECT_EQ(out.peerExit, 0) << Tail(out.peerLog);
  // rb may throw its final ACK away as it leaves; only the end of the batch went unanswered.
  if (!(out.hungUp && out.result == PAKETO_TIMED_OUT)) {
    EXPECT_EQ(out.result, 0);
  }
  for (size_t i = 0; i < kSamples.size(); ++i) {
    // The comparison is exact, with no allowance for padding as in the XMODEM test, because block
    // 0 tells rb the size at which to cut the last block.
    EXPECT_EQ(folder.ReadFile(kSamples[i].name),
              ContentOf(kSamples[i], static_cast<unsigned>(i + 30)))
        << kSamples[i].name;
    // The library was given full paths but reports the bare name. Using at() makes a missing
    // report fail the test by an exception rather than read past the end.
    EXPECT_EQ(reports.started.at(i), kSamples[i].name);
  }
  // Together with the loop this shows that the empty file, too, was reported as finished, and no
  // file twice in place of another.
  EXPECT_EQ(reports.done.size(), kSamples.size());
}

TEST_F(YmodemLrzszTest, LibraryReceivesABatchFromSb) {
  std::vector<std::string> argv{"sb"};
  for (size_t i = 0; i < kSamples.size(); ++i) {
    testing::WriteWholeFile(folder.File(kSamples[i].name),
                            ContentOf(kSamples[i], static_cast<unsigned>(i + 40)));
    // The bare names are enough because sb works in the folder handed to ReceiveWith below.
    argv.push_back(kSamples[i].name);
  }
  // The date goes with the file.
  struct stat info {};
  // The date is noted before the transfer, from the 127-byte sample, whose name also has blanks
  // and umlauts.
  ASSERT_EQ(::stat(folder.File(kSamples[2].name).c_str(), &info), 0);
  testing::TempDirectory downloads;
  downloads.WriteFile("b128.bin", {1, 2, 3});  // taken: the received one goes beside it
  Reports reports;
  const PaketoCallbacks callbacks{sizeof(PaketoCallbacks), &Reports::Take, nullptr, &reports};
  LineOutcome out = session.ReceiveWith(
      [&](uint8_t port) {
        // No target name is given, since in YMODEM each file brings its own in block 0.
        return PAKETO_RECEIVE(PAKETO_YMODEM, downloads.Path().c_str(), nullptr,
                              PAKETO_EXISTING_KEEP_BOTH, port, &callbacks);
      },
      argv, folder.Path(), false);
  // No time-out is tolerated here, unlike in the sending test: the library is the receiver and
  // gives the last ACK itself.
  ASSERT_EQ(out.result, 0) << Tail(out.peerLog);
  EXPECT_EQ(out.peerExit, 0) << Tail(out.peerLog);
  for (size_t i = 0; i < kSamples.size(); ++i) {
    // The done report has to carry the name the file was stored under, not the one sb sent, so
    // both checks below use this one.
    const std::string stored = kSamples[i].name == "b128.bin" ? "b128 (1).bin" : kSamples[i].name;
    EXPECT_EQ(downloads.ReadFile(stored), ContentOf(kSamples[i], static_cast<unsigned>(i + 40)))
        << stored;
    EXPECT_EQ(reports.done.at(i), stored);
  }
  // Keeping both files also means that the one already there stays untouched.
  EXPECT_EQ(downloads.ReadFile("b128.bin"), (Bytes{1, 2, 3}));
  struct stat got {};
  ASSERT_EQ(::stat(downloads.File(kSamples[2].name).c_str(), &got), 0);
  // Whole seconds are compared because the header's date field holds no fraction.
  EXPECT_EQ(got.st_mtim.tv_sec, info.st_mtim.tv_sec);
}

}  // namespace
}  // namespace korvane
