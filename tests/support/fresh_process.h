// A test that needs a process no earlier test has touched (what the program's start maps into
// memory, what a first use loads, how a program ends) runs its cases in a fresh process of the
// test binary: the test starts the binary again with only its case selected, and the case skips
// itself anywhere else. POSIX only.
//
//   TEST(Suite, Checks) { EXPECT_FRESH_PROCESS_PASSES("Suite.InAFreshProcess", "what failed"); }
//   TEST(Suite, InAFreshProcess) { SKIP_UNLESS_IN_A_FRESH_PROCESS(); ... }
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace halvo::test {

inline constexpr const char* kFreshProcessVariable = "HALVO_TEST_FRESH_PROCESS";

struct FreshProcessEnd {
  bool started = false;
  bool exited = false;
  int status = 0;  // the exit status, or the signal that ended it
};

// Runs `test` ("Suite.Name") of this binary in a process of its own and waits for it; its output
// goes to this one's.
inline FreshProcessEnd runInFreshProcess(const char* test) {
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    setenv(kFreshProcessVariable, test, 1);
    const std::string filter = std::string("--gtest_filter=") + test;
    execl("/proc/self/exe", "fresh_process", filter.c_str(), static_cast<char*>(nullptr));
    _exit(3);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return {};
  if (WIFEXITED(status)) return {true, true, WEXITSTATUS(status)};
  return {true, false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Whether this process is the fresh one started for `test`.
inline bool inFreshProcessFor(const char* test) {
  const char* value = std::getenv(kFreshProcessVariable);
  return value && std::string_view(value) == test;
}

// Whether a file whose path holds `part` is mapped into this process.
inline bool mappedIntoThisProcess(std::string_view part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace halvo::test

#define EXPECT_FRESH_PROCESS_PASSES(case_name, what)                                                    \
  do {                                                                                             \
    const ::halvo::test::FreshProcessEnd fresh_end_ = ::halvo::test::runInFreshProcess(case_name); \
    ASSERT_TRUE(fresh_end_.started) << "the fresh process did not start";                          \
    ASSERT_TRUE(fresh_end_.exited) << "the fresh process ended by signal " << fresh_end_.status;  \
    EXPECT_EQ(fresh_end_.status, 0) << what << " (see the fresh process's output above)";         \
  } while (false)

#define SKIP_UNLESS_IN_A_FRESH_PROCESS()                                                           \
  do {                                                                                             \
    const ::testing::TestInfo* info_ = ::testing::UnitTest::GetInstance()->current_test_info();    \
    const std::string name_ = std::string(info_->test_suite_name()) + "." + info_->name();         \
    if (!::halvo::test::inFreshProcessFor(name_.c_str()))                                          \
      GTEST_SKIP() << "run by another test in a process of its own";                               \
  } while (false)
