// A scratch folder per test and small file helpers for the update tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/core/fs_path.h"

namespace halvo::host::test {

inline std::string Fixture(const std::string& name) {
  return std::string(HALVO_UPDATE_FIXTURES) + "/" + name;
}

class ScratchFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("halvo_update_" + std::to_string(rd()));
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string path(const std::string& rel) const { return FsUtf8(root_ / FsPath(rel)); }
  void write(const std::string& rel, const std::string& content) const {
    std::filesystem::create_directories((root_ / FsPath(rel)).parent_path());
    std::ofstream(root_ / FsPath(rel), std::ios::binary) << content;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(root_ / FsPath(rel), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(root_ / FsPath(rel)); }

  std::filesystem::path root_;
};

}  // namespace halvo::host::test
