// The program's icon as the Windows programs carry it: halvo_desk.exe's icon group 101 (its
// windows, its tray icon, the shortcuts, which name the program's first icon) and the setup
// program's group 1 hold exactly the pictures of host/icon/halvo_desk.ico, and Windows picks the
// picture of the very size it asks for at each size the title bar, the tray and the installer's
// window use (no neighbour scaled). Read from the built programs under Wine, as Windows reads them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Program {
  const char* name;
  const wchar_t* path;
  int group;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// Only the programs this tree builds.
const Program kPrograms[] = {
#ifdef HALVO_SETUP_EXE
    {"HalvoSetup.exe", L"" HALVO_SETUP_EXE, 1},
#endif
#ifdef HALVO_DESK_EXE
    {"halvo_desk.exe", L"" HALVO_DESK_EXE, 101},
#endif
};

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

struct Picture {
  int size = 0;  // 256 is written as 0 in the directories
  std::vector<uint8_t> bytes;
};

// The pictures of an .ico file, in its order.
std::vector<Picture> iconFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Picture> pictures;
  if (file.size() < 6 || word(&file[2]) != 1) return pictures;
  const int count = word(&file[4]);
  for (int i = 0; i < count; ++i) {
    const size_t at = 6 + 16 * size_t(i);
    if (at + 16 > file.size()) return {};
    const uint32_t length = dword(&file[at + 8]), offset = dword(&file[at + 12]);
    if (size_t(offset) + length > file.size()) return {};
    pictures.push_back({file[at] ? file[at] : 256,
                        std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + length)});
  }
  return pictures;
}

struct Resource {
  const uint8_t* data = nullptr;
  DWORD size = 0;
};

Resource resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  return {loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr,
          SizeofResource(module, found)};
}

class IconResource : public ::testing::TestWithParam<Program> {};

TEST_P(IconResource, TheGroupHoldsTheIconFilesPicturesAndEachSizeFindsItsOwn) {
  const Program& program = GetParam();
  const std::vector<Picture> pictures = iconFile(HALVO_PROGRAM_ICON_FILE);
  ASSERT_FALSE(pictures.empty()) << "cannot read " << HALVO_PROGRAM_ICON_FILE;

  HMODULE module =
      LoadLibraryExW(program.path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(module) << "cannot open " << program.name << " (" << GetLastError() << ")";
  const Resource group =
      resource(module, MAKEINTRESOURCEW(program.group), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_TRUE(group.data) << program.name << " has no icon group " << program.group;
  ASSERT_GE(group.size, 6u);
  const int count = word(group.data + 4);
  ASSERT_EQ(count, int(pictures.size())) << "pictures in the group";
  ASSERT_GE(group.size, DWORD(6 + 14 * count));

  // Each entry of the group (width, height, ..., bytes, picture id) names a picture whose bytes
  // are those of the .ico's picture of that size.
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = group.data + 6 + 14 * i;
    const int size = entry[0] ? entry[0] : 256;
    SCOPED_TRACE(std::string(program.name) + " picture of " + std::to_string(size));
    const Picture* want = nullptr;
    for (const Picture& p : pictures)
      if (p.size == size) want = &p;
    ASSERT_TRUE(want) << "a size the .ico does not hold";
    const Resource picture =
        resource(module, MAKEINTRESOURCEW(word(entry + 12)), MAKEINTRESOURCEW(3) /* RT_ICON */);
    ASSERT_TRUE(picture.data);
    ASSERT_EQ(picture.size, want->bytes.size());
    EXPECT_EQ(std::memcmp(picture.data, want->bytes.data(), picture.size), 0);
  }

  // What LoadImage would take for the sizes in use: the tray and the small title-bar icon at
  // 100 / 125 / 150 / 200 % (16, 20, 24, 32), the installer's picture (40), the large icon (32, 48).
  for (int size : {16, 20, 24, 32, 40, 48}) {
    SCOPED_TRACE(std::string(program.name) + " asked for " + std::to_string(size));
    const int id =
        LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group.data), TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t* entry = group.data + 6 + 14 * i;
      if (word(entry + 12) == id) chosen = entry[0] ? entry[0] : 256;
    }
    EXPECT_EQ(chosen, size);
  }
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Programs, IconResource, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.group == 1 ? "Setup" : "Desk");
                         });

}  // namespace
