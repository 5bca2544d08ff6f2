#include "host/core/update_apply.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <thread>

#include "host/core/sha256.h"
#include "tests/host/update/update_test_support.h"

namespace halvo::host::test {
namespace {

using UpdateApplyTest = ScratchFolder;

std::string DigestOf(const std::string& file) { return Sha256OfFile(file).value_or(""); }
// The same folder, whichever separators spell it.
std::string Normal(const std::string& path) { return FsUtf8(FsPath(path).lexically_normal()); }

TEST(UpdatesRootTest, PerUserFoldersOnly) {
#ifdef _WIN32
  EXPECT_EQ(UpdatesRoot("C:\\Users\\a\\AppData\\Local", ""),
            "C:\\Users\\a\\AppData\\Local\\HalvoSpace\\updates\\");
  EXPECT_EQ(UpdatesRoot("C:\\L\\", "C:\\T"), "C:\\L\\HalvoSpace\\updates\\");
  EXPECT_EQ(UpdatesRoot("", "C:\\Users\\a\\Temp\\"), "C:\\Users\\a\\Temp\\HalvoSpaceUpdates\\");
#else
  EXPECT_EQ(UpdatesRoot("/home/a/.local/share", ""), "/home/a/.local/share/HalvoSpace/updates/");
  EXPECT_EQ(UpdatesRoot("", "/tmp/u"), "/tmp/u/HalvoSpaceUpdates/");
#endif
  // Never a shared machine-wide folder.
  EXPECT_EQ(UpdatesRoot("", ""), "");
}

TEST(UpdateNames, PlainFileNames) {
  for (const char* ok : {"halvo_desk.exe", "Halvo Space.exe", "a&b.exe"})
    EXPECT_TRUE(IsPlainFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "a/b.exe", "a\\b.exe", "C:x.exe", "a\"b.exe", "%TEMP%.exe"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST_F(UpdateApplyTest, FindsTheProgramAtTheTopOrOneLevelDown) {
  write("flat/halvo_desk.exe", "x");
  write("nested/other/readme.txt", "x");
  write("nested/app/halvo_desk.exe", "x");
  write("deep/a/b/halvo_desk.exe", "x");
  EXPECT_EQ(FindExtractedAppFolder(path("flat"), "halvo_desk.exe"), path("flat"));
  EXPECT_EQ(Normal(FindExtractedAppFolder(path("nested"), "halvo_desk.exe")), Normal(path("nested/app")));
  EXPECT_EQ(FindExtractedAppFolder(path("deep"), "halvo_desk.exe"), "");
  EXPECT_EQ(FindExtractedAppFolder(path("flat"), ""), "");
  EXPECT_EQ(FindExtractedAppFolder("", "halvo_desk.exe"), "");
}

TEST_F(UpdateApplyTest, EmptyingAFolderNeverEntersALink) {
  write("staging/a/b.txt", "x");
  write("staging/top.txt", "x");
  write("elsewhere/keep.txt", "keep");
  std::error_code ec;
  std::filesystem::create_directory_symlink(root_ / "elsewhere", root_ / "staging" / "link", ec);
  DeleteDirectoryTree(path("staging"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "staging"));
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "staging"));
  EXPECT_EQ(read("elsewhere/keep.txt"), "keep");
  if (ec) GTEST_SKIP() << "no directory links here: " << ec.message();
}

#ifdef HALVO_LINK_FIXTURE
// Under Wine a folder link made on the Linux side is a reparse point that mingw's
// symlink_status takes for a plain folder; ctest's set-up makes staging/link -> ../elsewhere.
TEST(UpdateLinks, AReparsePointIsRemovedNotEntered) {
  const std::filesystem::path root = FsPath(HALVO_LINK_FIXTURE);
  if (!std::filesystem::exists(root / "staging" / "link" / "keep.txt"))
    GTEST_SKIP() << "the link is made by the ctest set-up host_update_link_fixture";
  EXPECT_EQ(FindExtractedAppFolder(FsUtf8(root / "staging"), "halvo_desk.exe"), "");
  DeleteDirectoryTree(FsUtf8(root / "staging"));
  // Windows removes the link itself with RemoveDirectory; Wine 8 cannot remove a Linux folder
  // link through either call, so only the link may be left here.
  for (const auto& entry : std::filesystem::directory_iterator(root / "staging"))
    EXPECT_EQ(entry.path().filename(), "link");
  EXPECT_TRUE(std::filesystem::exists(root / "elsewhere" / "keep.txt"));
  EXPECT_TRUE(std::filesystem::exists(root / "elsewhere" / "halvo_desk.exe"));
}
#endif

TEST_F(UpdateApplyTest, PreparesOnlyAPackageThatMatchesItsDigest) {
  std::string root = path("updates");
  std::string zip = Fixture("app_nested.zip");
  struct Case {
    std::string zip, exe, digest;
    const char* error;
  } refused[] = {
      {path("missing.zip"), "halvo_desk.exe", std::string(64, 'a'), "no package"},
      {zip, "", DigestOf(zip), "no package"},
      {zip, "../halvo_desk.exe", DigestOf(zip), "no package"},
      {zip, "halvo_desk.exe", "", "no digest"},
      {zip, "halvo_desk.exe", std::string(64, '0'), "digest mismatch"},
  };
  for (const Case& c : refused) {
    UpdatePrepared r = PrepareUpdate(c.zip, c.exe, c.digest, root);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error) << c.zip << " " << c.exe;
  }
  // Nothing on disk was touched by a refused package.
  EXPECT_FALSE(exists("updates"));

  write("updates/staging/left_over.txt", "old");
  std::string upper = DigestOf(zip);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  UpdatePrepared ok = PrepareUpdate(zip, "halvo_desk.exe", upper, root);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(Normal(ok.source), Normal(path("updates/staging/app")));
  EXPECT_FALSE(exists("updates/staging/left_over.txt"));

  UpdatePrepared deep =
      PrepareUpdate(Fixture("app_deep.zip"), "halvo_desk.exe", DigestOf(Fixture("app_deep.zip")), root);
  EXPECT_FALSE(deep.ok);
  UpdatePrepared evil =
      PrepareUpdate(Fixture("evil_dotdot.zip"), "halvo_desk.exe", DigestOf(Fixture("evil_dotdot.zip")), root);
  EXPECT_FALSE(evil.ok);
  EXPECT_FALSE(exists("updates/evil.txt"));
}

TEST(UpdateBatch, TakesPathsOnlyFromTheEnvironmentInsideQuotes) {
  const std::string& text = UpdateBatchText();
  // CR LF on every line, the last one too, plain ASCII without a byte-order mark.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_NE(text.find("DisableDelayedExpansion"), std::string::npos);
  // No argument is read, nothing is mirrored (a mirror deletes what the package lacks).
  EXPECT_EQ(text.find("%~1"), std::string::npos);
  EXPECT_EQ(text.find("/MIR"), std::string::npos);
  EXPECT_EQ(text.find("/PURGE"), std::string::npos);
  // Every expansion of a folder sits inside double quotes.
  std::regex var("%HALVO_UPDATE_[A-Z]+%");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), var); it != std::sregex_iterator(); ++it) {
    size_t at = static_cast<size_t>(it->position());
    size_t lineStart = text.rfind('\n', at) + 1;
    size_t quotes = 0;
    for (size_t i = lineStart; i < at; ++i) quotes += text[i] == '"';
    EXPECT_EQ(quotes % 2, 1u) << it->str() << " at " << at;
  }
  // Backup first, then the copy, a retry, and the backup put back when both copies failed.
  size_t backup = text.find("\"%HALVO_UPDATE_DST%\" \"%HALVO_UPDATE_BACKUP%\"");
  size_t copy = text.find("\"%HALVO_UPDATE_SRC%\" \"%HALVO_UPDATE_DST%\"");
  size_t retry = text.find("\"%HALVO_UPDATE_SRC%\" \"%HALVO_UPDATE_DST%\"", copy + 1);
  size_t restore = text.find("\"%HALVO_UPDATE_BACKUP%\" \"%HALVO_UPDATE_DST%\"");
  EXPECT_LT(backup, copy);
  EXPECT_LT(copy, retry);
  EXPECT_LT(retry, restore);
  EXPECT_NE(restore, std::string::npos);
}

TEST_F(UpdateApplyTest, CopyKeepsFilesThePackageLacks) {
  write("new/halvo_desk.exe", "new program");
  write("new/data/app.so", "new module");
  write("program/halvo_desk.exe", "old program");
  write("program/Uninstall.exe", "uninstaller");
  write("program/data/app.so", "old module");
  ASSERT_TRUE(CopyTreeWithBackup(path("new"), path("program"), path("backup")));
  EXPECT_EQ(read("program/halvo_desk.exe"), "new program");
  EXPECT_EQ(read("program/data/app.so"), "new module");
  EXPECT_EQ(read("program/Uninstall.exe"), "uninstaller");
  EXPECT_EQ(read("backup/halvo_desk.exe"), "old program");
}

TEST_F(UpdateApplyTest, AFailedCopyPutsTheOldProgramBack) {
  write("new/a_first.txt", "new a");
  write("new/b_added.txt", "new b");
  write("new/z_blocked/file.txt", "new z");
  write("program/a_first.txt", "old a");
  // A file where the package has a folder: that copy cannot succeed.
  write("program/z_blocked", "a file in the way");
  EXPECT_FALSE(CopyTreeWithBackup(path("new"), path("program"), path("backup")));
  EXPECT_EQ(read("program/a_first.txt"), "old a");
  EXPECT_FALSE(exists("program/b_added.txt"));
  EXPECT_EQ(read("program/z_blocked"), "a file in the way");
}

TEST(RunBoundedTest, AnswersTheWorkOrFalseAtTheLimit) {
  int pumps = 0;
  EXPECT_TRUE(
      RunBounded([](const std::atomic<bool>&) { return true; }, std::chrono::seconds(5), [&] { ++pumps; }));
  pumps = 0;
  auto start = std::chrono::steady_clock::now();
  bool answer = RunBounded(
      [](const std::atomic<bool>& cancel) {
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;  // stopped early, as asked
      },
      std::chrono::milliseconds(50), [&] { ++pumps; });
  EXPECT_FALSE(answer);
  EXPECT_GT(pumps, 0);  // the UI thread kept handling its messages meanwhile

  // A second update arriving through a dispatched message while the first waits is refused.
  bool nested = true;
  int ran = 0;
  EXPECT_TRUE(RunBounded(
      [&](const std::atomic<bool>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return true;
      },
      std::chrono::seconds(5),
      [&] {
        if (ran++ == 0)
          nested = RunBounded([](const std::atomic<bool>&) { return true; }, std::chrono::seconds(1), {});
      }));
  EXPECT_FALSE(nested);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(RunBoundedTest, ReportsWhatTheWorkDidPastItsLimitAndSurvivesAThrow) {
  // Work past its point of no return (the program's files were being replaced) when the limit
  // came: it finishes, and the caller learns that it did.
  bool finished = false;
  EXPECT_TRUE(RunBounded(
      [&](const std::atomic<bool>& cancel) {
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
        return true;
      },
      std::chrono::milliseconds(20), {}));
  EXPECT_TRUE(finished);

  // An exception on the worker (a path that cannot be converted, memory) is a failed update,
  // not the end of the process; the next call runs normally.
  EXPECT_FALSE(RunBounded([](const std::atomic<bool>&) -> bool { throw std::runtime_error("bad name"); },
                          std::chrono::seconds(5), {}));
  EXPECT_TRUE(RunBounded([](const std::atomic<bool>&) { return true; }, std::chrono::seconds(5), {}));
}

}  // namespace
}  // namespace halvo::host::test
