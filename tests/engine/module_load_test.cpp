// What loading the app module library costs before its first call: the engine opens it before
// the first frame, so every code page its static initialisers sit on is a page fault of the
// program's start (the code is mapped from the file; each first touch of a page is a fault).
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace halvo::engine::test {
namespace {

struct Initialisers {
  int count = 0;
  std::set<uintptr_t> codePages;
};

// The initialisers the loader runs for the library (its DT_INIT_ARRAY, relocated by the load)
// and the distinct pages of code they start on.
Initialisers initialisersOf(void* library) {
  Initialisers found;
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return found;
  uintptr_t array = 0;
  size_t bytes = 0;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_INIT_ARRAY) array = map->l_addr + d->d_un.d_ptr;
    if (d->d_tag == DT_INIT_ARRAYSZ) bytes = d->d_un.d_val;
  }
  const auto* entries = reinterpret_cast<const uintptr_t*>(array);
  for (size_t i = 0; array && i < bytes / sizeof(uintptr_t); ++i) {
    ++found.count;
    found.codePages.insert((entries[i] - map->l_addr) / 4096);
  }
  return found;
}

TEST(ModuleLoadTest, TheModulesStaticInitialisersSitTogether) {
  const std::string path = std::string(HALVO_APP_DATA_DIR) + "/libapp.so";
  void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const Initialisers found = initialisersOf(library);
  ASSERT_GT(found.count, 0) << "no initialisers found: the test reads the wrong table";
  // About 3.5 KB of them: at most three pages wherever they start; one object's after
  // another over the whole code, they were on 20.
  EXPECT_LE(found.codePages.size(), 3u) << found.count << " initialisers";
}

}  // namespace
}  // namespace halvo::engine::test
