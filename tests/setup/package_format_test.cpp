#include "setup/core/package_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "setup/core/package_builder.h"
#include "setup/core/setup_texts.h"
#include "tests/setup/package_test_util.h"

namespace halvo::setup {
namespace {

namespace fs = std::filesystem;
using namespace halvo::setup::testing;

std::optional<PackageTrailer> trailerOf(const std::string& file) {
  if (file.size() < kTrailerSize)
    return parseTrailer(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  return parseTrailer(reinterpret_cast<const unsigned char*>(file.data() + file.size() - kTrailerSize),
                      file.size());
}

TEST(SetupPackageTrailer, ValidOnlyWhenThePayloadFitsTheFile) {
  const std::string image(100, 'M');
  const std::string body = payload({{"a", "x"}});
  std::string good = setupFile(image, body);
  auto t = trailerOf(good);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->payloadOffset, 100u);
  EXPECT_EQ(t->payloadSize, body.size());

  struct Case {
    const char* what;
    std::string file;
  };
  const uint64_t fileSize = image.size() + body.size() + kTrailerSize;
  const Case bad[] = {
      {"no package", image},
      {"shorter than a trailer", std::string("HVPKEND1")},
      {"wrong magic", image + body + trailer(100, body.size(), "HVPKEND2")},
      {"zero offset", image + body + trailer(0, body.size())},
      {"zero size", image + body + trailer(100, 0)},
      {"runs past the end", image + body + trailer(100, fileSize - 99)},
      {"offset wraps around", image + body + trailer(~uint64_t{0} - 4, 10)},
      {"cut-off download", good.substr(0, good.size() - 7)},
  };
  for (const Case& c : bad) EXPECT_FALSE(trailerOf(c.file).has_value()) << c.what;
  // The payload may run right up to the end of the file.
  EXPECT_TRUE(trailerOf(image + body + trailer(100, fileSize - 100)).has_value());
}

TEST(SetupPackageReader, ReadsEveryEntryAndCountsConsumedBytes) {
  std::string body =
      payload({{"禾沃笺匣.exe", "MZ-host"}, {"bin/x.dll", std::string(3000, 'd')}, {"empty", ""}});
  body += "trailing bytes after the last entry are ignored";
  StringSource source(body);
  PackageReader reader(source, body.size());
  uint32_t count = 0;
  ASSERT_EQ(reader.readHeader(count), PackageError::None);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(reader.consumed(), 8u);

  std::vector<std::pair<std::string, std::string>> got;
  for (uint32_t i = 0; i < count; ++i) {
    RawEntry e;
    ASSERT_EQ(reader.readEntryHeader(e), PackageError::None);
    std::string data(e.dataSize, '\0');
    ASSERT_TRUE(reader.readData(data.data(), data.size()));
    got.emplace_back(e.pathUtf8, data);
  }
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"禾沃笺匣.exe", "MZ-host"}));
  EXPECT_EQ(got[1].first, "bin/x.dll");
  EXPECT_EQ(got[1].second, std::string(3000, 'd'));
  EXPECT_EQ(got[2], (std::pair<std::string, std::string>{"empty", ""}));
  EXPECT_EQ(reader.consumed(), 8u + (4 + 16 + 8 + 7) + (4 + 9 + 8 + 3000) + (4 + 5 + 8));
}

TEST(SetupPackageReader, DamagedPackagesFailWithTheirOwnText) {
  std::string p4096(4096, 'p');
  std::string longEntry = entryBytes(p4096, "z");
  struct Case {
    const char* what;
    std::string body;
    PackageError error;
  };
  std::string oneEntry = entryBytes("a.txt", "hello");
  const Case cases[] = {
      {"good", payload({{"a", "1"}}), PackageError::None},
      {"no entries", payloadHeader(0), PackageError::None},
      {"path of 4096 bytes", payloadHeader(1) + longEntry, PackageError::None},
      {"header cut", payloadHeader(1).substr(0, 6), PackageError::HeaderShort},
      {"version 2", payloadHeader(0, 2), PackageError::BadVersion},
      {"path length 0", payloadHeader(1) + entryBytes("", "x"), PackageError::BadPathLength},
      {"path length 4097", payloadHeader(1) + entryBytes(std::string(4097, 'p'), "x"),
       PackageError::BadPathLength},
      {"path length cut", payloadHeader(1) + oneEntry.substr(0, 3), PackageError::BadPathLength},
      {"fewer entries than counted", payloadHeader(2) + oneEntry, PackageError::BadPathLength},
      {"path cut", payloadHeader(1) + oneEntry.substr(0, 7), PackageError::PathShort},
      {"size cut", payloadHeader(1) + oneEntry.substr(0, 4 + 5 + 5), PackageError::SizeShort},
      {"data past the payload", payloadHeader(1) + oneEntry.substr(0, oneEntry.size() - 1),
       PackageError::DataPastPayload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StringSource source(c.body);
    EXPECT_EQ(validatePackage(source, c.body.size()), c.error);
  }
}

TEST(SetupPackageReader, TheSizeInTheTrailerBoundsEveryEntry) {
  // The file holds more bytes after the payload (the trailer, or anything else), but an entry
  // that claims them still runs past the payload.
  std::string body = payload({{"a.txt", "hello"}});
  std::string file = body + "EXTRA-BYTES-THAT-ARE-NOT-PAYLOAD";
  StringSource source(file);
  EXPECT_EQ(validatePackage(source, body.size() - 2), PackageError::DataPastPayload);
}

TEST(SetupPackageReader, ErrorTextsAreTheUsersOwn) {
  EXPECT_STREQ(packageErrorText(PackageError::NoPayload), L"安装包数据损坏（找不到内嵌载荷）");
  EXPECT_STREQ(packageErrorText(PackageError::HeaderShort), L"安装包数据损坏（头部读取失败）");
  EXPECT_STREQ(packageErrorText(PackageError::BadVersion), L"安装包版本不受支持");
  EXPECT_STREQ(packageErrorText(PackageError::BadPathLength), L"安装包数据损坏（路径长度非法）");
  EXPECT_STREQ(packageErrorText(PackageError::PathShort), L"安装包数据损坏（路径读取失败）");
  EXPECT_STREQ(packageErrorText(PackageError::SizeShort), L"安装包数据损坏（大小读取失败）");
  EXPECT_STREQ(packageErrorText(PackageError::WriteFailed), L"写入失败，请检查磁盘空间或杀毒软件拦截");
  // Running past the payload is damage, not a disk problem.
  EXPECT_EQ(std::wstring(packageErrorText(PackageError::DataPastPayload)).rfind(L"安装包数据损坏", 0), 0u);
}

class SetupPackageBuilder : public ::testing::Test {
protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() /
        ("halvo_setup_pack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app" / "data" / "assets");
    write(root_ / "stub.exe", "MZ-stub-image");
    write(root_ / "app" / fs::u8path("禾沃笺匣.exe"), "MZ-host");
    write(root_ / "app" / "data" / "app", std::string(1 << 20 | 5, 'a'));
    write(root_ / "app" / "data" / "assets" / "empty.txt", "");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
};

TEST_F(SetupPackageBuilder, PacksTheFolderAndTheUninstallerBehindTheImage) {
  std::string error;
  ASSERT_TRUE(buildSetupProgram(root_ / "stub.exe", root_ / "app", root_ / "setup.exe", {}, error)) << error;
  std::string file = read(root_ / "setup.exe");
  ASSERT_EQ(file.rfind("MZ-stub-image", 0), 0u);
  auto t = trailerOf(file);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->payloadOffset, 13u);
  EXPECT_EQ(t->payloadOffset + t->payloadSize + kTrailerSize, file.size());

  StringSource source(file.substr(t->payloadOffset));
  PackageReader reader(source, t->payloadSize);
  uint32_t count = 0;
  ASSERT_EQ(reader.readHeader(count), PackageError::None);
  std::vector<std::pair<std::string, std::string>> entries;
  for (uint32_t i = 0; i < count; ++i) {
    RawEntry e;
    ASSERT_EQ(reader.readEntryHeader(e), PackageError::None);
    std::string data(e.dataSize, '\0');
    ASSERT_TRUE(reader.readData(data.data(), data.size()));
    entries.emplace_back(e.pathUtf8, data);
  }
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].first, "data/app");
  EXPECT_EQ(entries[0].second.size(), size_t{1 << 20 | 5});
  EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"data/assets/empty.txt", ""}));
  EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"禾沃笺匣.exe", "MZ-host"}));
  EXPECT_EQ(entries[3], (std::pair<std::string, std::string>{"Uninstall.exe", "MZ-stub-image"}));
  EXPECT_FALSE(fs::exists(root_ / "setup.exe.partial"));
}

TEST_F(SetupPackageBuilder, RefusesAFolderWithoutTheHostProgram) {
  fs::remove(root_ / "app" / fs::u8path("禾沃笺匣.exe"));
  std::string error;
  EXPECT_FALSE(buildSetupProgram(root_ / "stub.exe", root_ / "app", root_ / "setup.exe", {}, error));
  EXPECT_NE(error.find("禾沃笺匣.exe"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "setup.exe"));

  SetupProgramOptions loose;
  loose.requireMainExe = false;
  loose.addUninstaller = false;
  EXPECT_TRUE(buildSetupProgram(root_ / "stub.exe", root_ / "app", root_ / "setup.exe", loose, error))
      << error;
}

#ifndef _WIN32
TEST_F(SetupPackageBuilder, RefusesNamesTheInstallerWouldRefuseAndLinks) {
  std::string error;
  write(root_ / "app" / "trail.", "x");
  EXPECT_FALSE(buildSetupProgram(root_ / "stub.exe", root_ / "app", root_ / "setup.exe", {}, error));
  EXPECT_NE(error.find("trail."), std::string::npos);
  fs::remove(root_ / "app" / "trail.");

  fs::create_symlink("/etc/hostname", root_ / "app" / "link");
  EXPECT_FALSE(buildSetupProgram(root_ / "stub.exe", root_ / "app", root_ / "setup.exe", {}, error));
  EXPECT_NE(error.find("link"), std::string::npos);
}
#endif

}  // namespace
}  // namespace halvo::setup
