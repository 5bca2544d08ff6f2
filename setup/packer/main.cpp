// halvo_setup_pack: appends a folder as the install package to a setup program.
//
//   halvo_setup_pack --stub HalvoSetup.exe --from <folder> --out <setup.exe> [--no-uninstaller]
//
// The folder's top must hold the host program as "禾沃笺匣.exe"; the stub itself goes into
// the package as "Uninstall.exe" unless the folder brings its own.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "setup/core/package_builder.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: halvo_setup_pack --stub <HalvoSetup.exe> --from <folder> --out <setup.exe> "
               "[--no-uninstaller]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path stub, from, out;
  halvo::setup::SetupProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::filesystem::path& into) {
      if (i + 1 >= argc) return false;
      into = std::filesystem::u8path(argv[++i]);
      return true;
    };
    if (arg == "--stub") {
      if (!value(stub)) return usage();
    } else if (arg == "--from") {
      if (!value(from)) return usage();
    } else if (arg == "--out") {
      if (!value(out)) return usage();
    } else if (arg == "--no-uninstaller") {
      options.addUninstaller = false;
    } else {
      return usage();
    }
  }
  if (stub.empty() || from.empty() || out.empty()) return usage();
  std::string error;
  if (!halvo::setup::buildSetupProgram(stub, from, out, options, error)) {
    std::fprintf(stderr, "halvo_setup_pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
