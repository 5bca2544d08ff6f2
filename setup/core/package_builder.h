// Builds setup programs: the program image, the payload and the trailer. Used by the packer
// tool and by the tests, which build packages of their own (good and damaged ones).
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace halvo::setup {

struct PackFile {
  std::string pathUtf8;  // relative, "/" separated
  std::filesystem::path source;
};

// Every regular file below folder, in a stable order. Links are refused (they would pack
// whatever they point to), and so is any name the installer's entry guard would refuse.
bool collectPackFiles(const std::filesystem::path& folder, std::vector<PackFile>& files, std::string& error);

// Appends the payload and the trailer to out, which already holds payloadOffset bytes.
bool writePackage(std::ostream& out, uint64_t payloadOffset, const std::vector<PackFile>& files,
                  std::string& error);

struct SetupProgramOptions {
  // The installed uninstaller is the setup program itself, recognised by its file name.
  bool addUninstaller = true;
  bool requireMainExe = true;
};

// stub: the setup program without a package; folder: what goes into the install folder.
bool buildSetupProgram(const std::filesystem::path& stub, const std::filesystem::path& folder,
                       const std::filesystem::path& output, const SetupProgramOptions& options,
                       std::string& error);

}  // namespace halvo::setup
