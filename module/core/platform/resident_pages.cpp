#include "core/platform/resident_pages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace halvo {

namespace {
int returns = 0;
}

bool isFontFilePath(const char* path) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  if (!dot) return false;
  std::string ext(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "otc" || ext == "pfb" || ext == "pcf";
}

std::size_t returnFontFilePages() {
  ++returns;
  std::size_t bytes = 0;
#if defined(__linux__)
  // The text engine maps each font file it opens, for reading, and unmaps it when the font goes;
  // both happen on the GUI thread, where this runs, so a range read here is still the font's
  // when it is advised.
  const unsigned long page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return 0;
  char line[4096];
  while (std::fgets(line, sizeof(line), maps)) {
    unsigned long begin = 0, end = 0, offset = 0, inode = 0;
    char perms[8] = {};
    char device[16] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &begin, &end, perms, &offset, device, &inode, &pathAt) < 6)
      continue;
    // Mapped for reading only: every page is the file's content, none written by the program.
    if (inode == 0 || pathAt <= 0 || std::strncmp(perms, "r--", 3) != 0) continue;
    char* path = line + pathAt;
    path[std::strcspn(path, "\n")] = '\0';
    if (path[0] != '/' || !isFontFilePath(path) || begin % page || end % page || end <= begin) continue;
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0) bytes += end - begin;
  }
  std::fclose(maps);
#endif
  return bytes;
}

int fontFilePageReturns() { return returns; }

}  // namespace halvo
