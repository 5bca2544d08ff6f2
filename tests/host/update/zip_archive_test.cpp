#include "host/core/zip_archive.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/core/inflate.h"
#include "host/core/sha256.h"
#include "tests/host/update/update_test_support.h"
#include "tests/host/update/zip_builder.h"
#ifndef _WIN32
#include "tests/support/fresh_process.h"
#endif

namespace halvo::host::test {
namespace {

using ZipArchiveTest = ScratchFolder;

TEST_F(ZipArchiveTest, UnpacksStoredAndDeflateEntriesWithDynamicBlocks) {
  ZipArchive flat;
  ASSERT_TRUE(flat.OpenFile(Fixture("app_flat.zip"))) << flat.error();
  ASSERT_TRUE(flat.ExtractAll(path(""))) << flat.error();
  EXPECT_EQ(read("halvo_desk.exe").substr(0, 15), "MZ new program ");
  EXPECT_EQ(read("halvo_desk.exe").size(), 600u);
  // 115 560 bytes of text compressed to 14 KB: dynamic Huffman blocks and long back-references.
  EXPECT_EQ(Sha256Hex(read("data/readme.txt")),
            "e660d5c5af592856f2721eb69f1aef7361f4ec9d6fe43b26a1466e85e0530b63");
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "data" / "empty"));

  ZipArchive stored;
  ASSERT_TRUE(stored.OpenFile(Fixture("app_nested.zip")));
  ASSERT_TRUE(stored.ExtractAll(path("")));
  EXPECT_EQ(read("app/data/readme.txt"), "hello");
}

TEST_F(ZipArchiveTest, RefusesUnsafeNamesBeforeWritingAnything) {
  for (const char* name : {"evil_dotdot.zip", "evil_backslash.zip", "evil_absolute.zip", "evil_drive.zip"}) {
    ZipArchive zip;
    ASSERT_TRUE(zip.OpenFile(Fixture(name))) << name;
    EXPECT_FALSE(zip.ExtractAll(path("out"))) << name;
    EXPECT_NE(zip.error().find("unsafe entry name"), std::string::npos) << name;
    // The safe entry before the bad one was not written either.
    EXPECT_FALSE(exists("out/halvo_desk.exe")) << name;
  }
  EXPECT_FALSE(exists("evil.txt"));
}

TEST(ZipEntryNames, SafeAndUnsafe) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"halvo_desk.exe", true},
      {"app/data/x.txt", true},
      {"a/./b", true},
      {"dots..name", true},
      {"", false},
      {"../x", false},
      {"a/../../x", false},
      {"a\\..\\x", false},
      {"/etc/passwd", false},
      {"\\\\server\\x", false},
      {"C:/x", false},
      {"C:x", false},
      {"a/..", false},
      {"stream.txt:ads", false},
      // Names Windows turns into devices or into another name.
      {"CON", false},
      {"app/nul.txt", false},
      {"Aux.dll/x", false},
      {"prn .log", false},
      {"COM1", false},
      {"lpt9.txt", false},
      {"COM\xC2\xB9", false},  // COM with a superscript one
      {"CONOUT$", false},
      {"app/readme.", false},
      {"app/readme ", false},
      {"data ./x", false},
      {"...", false},
      {"a?b", false},
      {"a|b", false},
      {"tab\tname", false},
      {"COM0", true},
      {"LPT10", true},
      {"console.txt", true},
      {"connect/nul_hints.txt", true},
      {"data/empty/", true},
      {".config/x", true},
      {"\xE7\xA6\xBE\xE6\xB2\x83/\xE7\xAC\xBA.txt", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST_F(ZipArchiveTest, RefusedNamesWriteNothing) {
  struct Case {
    std::string name;
    uint16_t flags;
    const char* error;  // nullptr: unpacked
  } cases[] = {
      {"\xE6\x96\xB0\xE5\xBB\xBA.txt", 0x0800, nullptr},            // UTF-8, flagged
      {"\xE6\x96\xB0\xE5\xBB\xBA.txt", 0, nullptr},                 // UTF-8 without the flag
      {"\xD0\xC2\xBD\xA8.txt", 0, "entry name is not UTF-8"},       // GBK, as a Chinese Windows writes it
      {"\xD0\xC2\xBD\xA8.txt", 0x0800, "entry name is not UTF-8"},  // flagged but not UTF-8
      {"\xC0\xAFx.txt", 0, "entry name is not UTF-8"},              // overlong '/'
      {"\xED\xA0\x80.txt", 0, "entry name is not UTF-8"},           // a surrogate
      {"\xF4\x90\x80\x80.txt", 0, "entry name is not UTF-8"},       // beyond U+10FFFF
      {"\xE6\x96\xB0", 0, nullptr},
      {"\xE6\x96", 0, "entry name is not UTF-8"},  // cut
      {"data/NUL.txt", 0, "unsafe entry name"},
      {"data/readme.txt.", 0, "unsafe entry name"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = "out" + std::to_string(n++);
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(StoredZip({{"halvo_desk.exe", "MZ"}, {c.name, "data", c.flags}}))) << out;
    bool unpacked = zip.ExtractAll(path(out));
    EXPECT_EQ(unpacked, c.error == nullptr) << out;
    if (c.error) {
      EXPECT_EQ(zip.error().rfind(c.error, 0), 0u) << out << ": " << zip.error();
      EXPECT_FALSE(exists(out + "/halvo_desk.exe")) << out;
    } else {
      EXPECT_EQ(read(out + "/" + c.name), "data") << out;
    }
  }
}

TEST_F(ZipArchiveTest, DamagedPackagesFail) {
  ZipArchive crc;
  ASSERT_TRUE(crc.OpenFile(Fixture("corrupt_crc.zip")));
  EXPECT_FALSE(crc.ExtractAll(path("")));
  EXPECT_NE(crc.error().find("checksum"), std::string::npos);

  ZipArchive notZip;
  EXPECT_FALSE(notZip.Open(std::vector<uint8_t>(100, 'x')));
  // Cut in the middle: the end record is gone.
  std::ifstream in(FsPath(Fixture("app_flat.zip")), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.size() / 2);
  ZipArchive cut;
  EXPECT_FALSE(cut.Open(bytes));
}

TEST_F(ZipArchiveTest, LimitsBoundTheWork) {
  ZipArchive zip;
  ASSERT_TRUE(zip.OpenFile(Fixture("app_flat.zip")));
  EXPECT_FALSE(zip.ExtractAll(path("small"), ZipLimits{1000, 100}));
  EXPECT_FALSE(exists("small/halvo_desk.exe"));
  EXPECT_FALSE(zip.ExtractAll(path("few"), ZipLimits{1u << 30, 2}));
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(zip.ExtractAll(path("cancelled"), {}, &cancel));
  EXPECT_FALSE(exists("cancelled/halvo_desk.exe"));
}

TEST(Inflate, RejectsDamageAndOversizedOutput) {
  // A fixed-Huffman block holding "aaaaaaaaaa" (one literal, one back-reference).
  const uint8_t data[] = {0x4b, 0x4c, 0x84, 0x01, 0x00};
  auto ok = Inflate(data, sizeof data, 100);
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::string(ok->begin(), ok->end()), "aaaaaaaaaa");
  EXPECT_TRUE(Inflate(data, sizeof data, 10));  // exactly the bound
  EXPECT_FALSE(Inflate(data, sizeof data, 9));  // one byte more than allowed
  EXPECT_FALSE(Inflate(data, sizeof data, 5));  // more than allowed
  EXPECT_FALSE(Inflate(data, 2, 100));          // ends early
  const uint8_t reserved[] = {0x07};            // block type 3
  EXPECT_FALSE(Inflate(reserved, 1, 100));
  const uint8_t badStored[] = {0x01, 0x05, 0x00, 0x00, 0x00};  // LEN and NLEN disagree
  EXPECT_FALSE(Inflate(badStored, sizeof badStored, 100));
}

TEST_F(ZipArchiveTest, FileDigestReadInPiecesMatchesTheVector) {
  // A million 'a': the file is read and hashed in several pieces.
  write("million.txt", std::string(1000000, 'a'));
  EXPECT_EQ(Sha256OfFile(path("million.txt")),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(Sha256OfFile(path("missing.txt")), std::nullopt);
}

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

#ifndef _WIN32
TEST(Sha256, LibcryptoIsOpenedByTheFirstDigestNotByTheProgramsStart) {
  // Linked, the dynamic loader mapped and relocated it at every start of the program. A fresh
  // process of this binary (which links what the program links for its digests) shows whether
  // the start loads it: a child of this one has not hashed yet, unless a test before did here.
  EXPECT_FRESH_PROCESS_PASSES("Sha256.FirstDigestInAFreshProcess",
                              "a fresh process had libcrypto mapped before its first digest, or "
                              "hashed wrong");
}

// Run on its own by the test above, in a process of its own.
TEST(Sha256, FirstDigestInAFreshProcess) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  EXPECT_FALSE(halvo::test::mappedIntoThisProcess("/libcrypto.so"));
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(halvo::test::mappedIntoThisProcess("/libcrypto.so"));
}
#endif

}  // namespace
}  // namespace halvo::host::test
