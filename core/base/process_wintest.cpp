// The Windows side of the process runner under Wine: this test program starts itself as the
// child (it echoes its arguments as CommandLineToArgvW gives them), and Wine's reg.exe from
// the system folder.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "core/base/process.h"
#include "core/base/utf.h"

using namespace std::chrono_literals;

namespace {

std::string narrow(const wchar_t* s) {
  return fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(s), wcslen(s)));
}

void writeTo(DWORD which, const std::string& s) {
  DWORD n = 0;
  WriteFile(GetStdHandle(which), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

// Runs before gtest: as a child, answer and exit.
const bool childMode = [] {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return false;
  std::wstring mode = argv[1];
  if (mode == L"--echo-args") {
    std::string out;
    for (int i = 2; i < argc; ++i) out += "[" + narrow(argv[i]) + "]";
    writeTo(STD_OUTPUT_HANDLE, out);
    writeTo(STD_ERROR_HANDLE, "(err)");
    ExitProcess(7);
  }
  if (mode == L"--hang") {
    writeTo(STD_OUTPUT_HANDLE, "hanging");
    Sleep(60000);
    ExitProcess(0);
  }
  LocalFree(argv);
  return false;
}();

std::string selfPath() {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  return fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
}

}  // namespace

TEST(ProcessWin, ArgumentsRoundTripThroughTheCommandLine) {
  std::vector<std::string> args{"--echo-args", "plain", "with space", R"(quo"te)", R"(C:\Program Files\)",
                                R"(a\\"b)", "%1", "", "O‘zbek fayl.docx", "& del x", "/select,", R"(C:\a,b\x.pdf)"};
  auto r = runProcess({selfPath(), args, 30000ms});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->ExitCode, 7);
  EXPECT_EQ(r->Output, R"([plain][with space][quo"te][C:\Program Files\][a\\"b][%1][][O‘zbek fayl.docx][& del x][/select,][C:\a,b\x.pdf](err))");
}

TEST(ProcessWin, SystemToolsByFullPath) {
  std::string reg = systemToolPath("reg.exe");
  ASSERT_FALSE(reg.empty());
  EXPECT_NE(reg.find("\\reg.exe"), std::string::npos);
  EXPECT_NE(GetFileAttributesW(reinterpret_cast<const wchar_t*>(toUTF16(reg).c_str())), INVALID_FILE_ATTRIBUTES) << reg;
  auto r = runProcess({reg, {"query", R"(HKCU\Software\Dokvela No Such Key)"}, 60000ms});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->ExitCode, 1);
  EXPECT_NE(r->Output.find("Unable to find"), std::string::npos) << r->Output;

  EXPECT_FALSE(runProcess({"reg.exe", {"query", "HKCU"}}));  // a bare name is not searched for
}

TEST(ProcessWin, CancellationAndTimeOutKillTheChild) {
  std::stop_source source;
  std::thread canceller([&] {
    std::this_thread::sleep_for(500ms);
    source.request_stop();
  });
  auto start = std::chrono::steady_clock::now();
  auto r = runProcess({selfPath(), {"--hang"}, 0ms, source.get_token()});
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // killed, not waited for

  auto slow = runProcess({selfPath(), {"--hang"}, 500ms});
  ASSERT_FALSE(slow);
  EXPECT_FALSE(slow.error().is(ErrorKind::Cancelled));
}

// The shape of every cancellation here (runProcess, a request's transfer loop, workSleep): the
// callback, run on the cancelling thread, wakes the run, which then ends and drops its callback
// while the callback may still be returning, so the run waits for it. That wait must end:
// MinGW's libstdc++ has no futex, and its own atomic wait lost the wake-up now and then (the
// text layer's browser run stayed waiting for ever), so the build uses POSIX semaphores.
TEST(ProcessWin, TheEndOfARunWaitsForItsCallbackOnlyUntilItReturns) {
  constexpr int rounds = 1000;
  // Shared with two threads that are left behind, stuck, should the wait not end.
  struct State {
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE registered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE ended = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::optional<std::stop_source> source;
    std::atomic<int> done{0};
  };
  auto s = std::make_shared<State>();
  std::thread run([s] {
    for (int i = 0; i < rounds; ++i) {
      WaitForSingleObject(s->go, INFINITE);
      {
        std::stop_callback wake(s->source->get_token(), [&] { SetEvent(s->woken); });
        SetEvent(s->registered);
        WaitForSingleObject(s->woken, INFINITE);
      }
      SetEvent(s->ended);
    }
  });
  std::thread canceller([s] {
    for (int i = 0; i < rounds; ++i) {
      s->source.emplace();
      SetEvent(s->go);
      WaitForSingleObject(s->registered, INFINITE);
      s->source->request_stop();
      WaitForSingleObject(s->ended, INFINITE);
      s->done = i + 1;
    }
  });
  // A round takes well under a millisecond; five seconds without one is a wait that never ends.
  int seen = -1;
  for (auto last = std::chrono::steady_clock::now(); s->done < rounds;) {
    std::this_thread::sleep_for(10ms);
    if (s->done != seen) {
      seen = s->done;
      last = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last > 5s) {
      break;
    }
  }
  if (s->done < rounds) {
    run.detach();
    canceller.detach();
    FAIL() << "the run still waits for its callback after " << s->done << " of " << rounds << " cancellations";
  }
  run.join();
  canceller.join();
  for (HANDLE h : {s->go, s->registered, s->woken, s->ended}) CloseHandle(h);
}
