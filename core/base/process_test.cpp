// The POSIX side of the process runner, with system programs as the children.
#include "core/base/process.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(Process, ArgumentsArePassedAsTheyAre) {
  std::vector<std::string> args{"%s|", "with space", R"(quo"te)", R"(back\slash\)", "%1", "$(echo no)", "", "; rm -rf x"};
  ProcessRun run{"/usr/bin/printf", args};
  auto r = runProcess(run);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->ExitCode, 0);
  EXPECT_EQ(r->Output, R"(with space|quo"te|back\slash\|%1|$(echo no)||; rm -rf x|)");
}

TEST(Process, OutputAndErrorsTogetherWithTheExitCode) {
  auto r = runProcess({"/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->ExitCode, 3);
  EXPECT_EQ(r->Output, "out\nerr\n");
}

TEST(Process, FailsToStartWithoutAFullPath) {
  for (const char* program : {"printf", "/no/such/program", ""}) {
    auto r = runProcess({program, {}});
    EXPECT_FALSE(r) << program;
  }
}

TEST(Process, TimeOutAndCancellationKillTheProgram) {
  auto slow = runProcess({"/bin/sleep", {"30"}, 200ms});
  ASSERT_FALSE(slow);
  EXPECT_FALSE(slow.error().is(ErrorKind::Cancelled));
  EXPECT_NE(slow.error().message().find("vaqti tugadi"), std::string::npos);

  std::stop_source source;
  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);
    source.request_stop();
  });
  // The child of the shell holds the output open too: the whole group is killed.
  auto r = runProcess({"/bin/sh", {"-c", "/bin/sleep 30; echo late"}, 0ms, source.get_token()});
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
  auto again = runProcess({"/bin/echo", {"x"}, 0ms, source.get_token()});
  EXPECT_FALSE(again);  // started after the cancellation: never runs
}
