// The Windows side of the process runner under Wine: this test program starts itself as the
// child (it echoes its arguments as CommandLineToArgvW gives them), and Wine's reg.exe from
// the system folder.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "core/base/process.h"
#include "core/base/process_win.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "tests/test_env.h"

using namespace std::chrono_literals;

namespace {

std::string narrow(const wchar_t* s) {
  return fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(s), wcslen(s)));
}

void writeTo(DWORD which, const std::string& s) {
  DWORD n = 0;
  WriteFile(GetStdHandle(which), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

std::string selfPath() {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  return fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
}

// Starts children from five threads (quick ones that echo, long ones that hang) and after the
// given number of milliseconds ends the way the program does, in the middle of their starts.
[[noreturn]] void exitWhileStarting(int ms) {
  for (int t = 0; t < 5; ++t)
    std::thread([t] {
      for (;;) (void)runProcess({selfPath(), {t < 3 ? "--echo-args" : "--hang-until-killed"}, 0ms});
    }).detach();
  Sleep(DWORD(ms));
  holdProcessStartsForExit();
  ExitProcess(0);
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
  // A child that only its job (or a test) ends: one that escapes its job never ends by itself.
  if (mode == L"--hang-until-killed") Sleep(INFINITE);
  // Writes without a pause from two threads, after setting the named event (when one is named),
  // until killed or for 3 s at most; a child that was not killed then writes the marker file
  // (when one is named) and ends with exit code 0.
  if (mode == L"--flood") {
    if (argc > 2 && argv[2][0])
      if (HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2])) SetEvent(started);
    static const ULONGLONG end = GetTickCount64() + 3000;
    auto flood = [](void*) -> DWORD {
      const std::string chunk(4096, 'x');
      while (GetTickCount64() < end) writeTo(STD_OUTPUT_HANDLE, chunk);
      return 0;
    };
    CreateThread(nullptr, 0, flood, nullptr, 0, nullptr);
    flood(nullptr);
    if (argc > 3) CloseHandle(CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ExitProcess(0);
  }
  // Waits until the named event is set (exit code 0), however long that takes, or until the
  // process of the given id (the test's) has ended (exit code 3).
  if (mode == L"--wait-event" && argc > 3) {
    HANDLE waits[] = {OpenEventW(SYNCHRONIZE, FALSE, argv[2]), OpenProcess(SYNCHRONIZE, FALSE, DWORD(_wtoi(argv[3])))};
    ExitProcess(waits[0] && waits[1] && WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 ? 0 : 3);
  }
  if (mode == L"--exit-while-starting" && argc > 2) exitWhileStarting(_wtoi(argv[2]));
  LocalFree(argv);
  return false;
}();

// The processes still running whose parent was pid (those of the snapshot that can be opened).
std::vector<DWORD> livingChildrenOf(DWORD pid) {
  std::vector<DWORD> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
    if (e.th32ParentProcessID != pid) continue;
    if (HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID)) {
      DWORD code = 0;
      if (GetExitCodeProcess(p, &code) && code == STILL_ACTIVE) out.push_back(e.th32ProcessID);
      CloseHandle(p);
    }
  }
  CloseHandle(snap);
  return out;
}

// Under load Wine now and then refuses to start a process at all ("Internal error"), which is no
// fault of the runner's: such a start is counted apart and made again (twice at most), so that a
// test fails only on the fault it looks for.
std::atomic<int> refusedStarts{0};
Result<ProcessResult> runStarting(const ProcessRun& run) {
  for (int again = 0;; ++again) {
    auto r = runProcess(run);
    if (r || again == 2 || !r.error().message().starts_with(processStartFailed)) return r;
    ++refusedStarts;
  }
}

}  // namespace

TEST(ProcessWin, ArgumentsRoundTripThroughTheCommandLine) {
  std::vector<std::string> args{"--echo-args", "plain", "with space", R"(quo"te)", R"(C:\Program Files\)",
                                R"(a\\"b)", "%1", "", "O‘zbek fayl.docx", "& del x", "/select,", R"(C:\a,b\x.pdf)"};
  auto r = runStarting({selfPath(), args, 30000ms});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->ExitCode, 7);
  EXPECT_EQ(r->Output, R"([plain][with space][quo"te][C:\Program Files\][a\\"b][%1][][O‘zbek fayl.docx][& del x][/select,][C:\a,b\x.pdf](err))");
}

TEST(ProcessWin, SystemToolsByFullPath) {
  std::string reg = systemToolPath("reg.exe");
  ASSERT_FALSE(reg.empty());
  EXPECT_NE(reg.find("\\reg.exe"), std::string::npos);
  EXPECT_NE(GetFileAttributesW(reinterpret_cast<const wchar_t*>(toUTF16(reg).c_str())), INVALID_FILE_ATTRIBUTES) << reg;
  auto r = runStarting({reg, {"query", R"(HKCU\Software\Dokvela No Such Key)"}, 60000ms});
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
  auto r = runStarting({selfPath(), {"--hang"}, 0ms, source.get_token()});
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // killed, not waited for

  auto slow = runStarting({selfPath(), {"--hang"}, 500ms});
  ASSERT_FALSE(slow);
  EXPECT_FALSE(slow.error().is(ErrorKind::Cancelled));
}

// A child that writes without a pause still meets its time-out and its cancellation.
// (The run must kill it then: a child that lived to the end of its flood leaves its marker.)
TEST(ProcessWin, AChildThatNeverPausesStillMeetsTheTimeOutAndTheStop) {
  TempDir dir;
  const std::string marker = dir.file("flooded to the end");
  auto slow = runStarting({selfPath(), {"--flood", "", marker}, 1000ms});
  ASSERT_FALSE(slow) << "the run waited for the child to end";
  EXPECT_FALSE(slow.error().is(ErrorKind::Cancelled));
  EXPECT_NE(slow.error().message().find("vaqti tugadi"), std::string::npos) << slow.error().message();
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(toUTF16(marker).c_str())), INVALID_FILE_ATTRIBUTES)
      << "the time-out was seen only once the child stopped writing";

  const std::wstring name = L"dokvela-flood-" + std::to_wstring(GetCurrentProcessId());
  HANDLE flooding = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(flooding, nullptr);
  std::stop_source source;
  std::thread canceller([&] {
    WaitForSingleObject(flooding, 30000);
    source.request_stop();
  });
  auto r = runStarting({selfPath(), {"--flood", narrow(name.c_str()), marker}, 0ms, source.get_token()});
  canceller.join();
  CloseHandle(flooding);
  ASSERT_FALSE(r) << "the run waited for the child to end";
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled)) << r.error().message();
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(toUTF16(marker).c_str())), INVALID_FILE_ATTRIBUTES)
      << "the stop was seen only once the child stopped writing";
}

// Runs started from several threads at once: no run's pipe reaches another run's child. The
// long children live until every quick run is over and the test releases them: a quick run whose
// pipe one of them had inherited cannot end before it, and fails on its time-out, which only such
// a run reaches (a quick run takes under a second alone, a few on a busy machine). A slow machine
// only makes the test slower. A start that Wine refused is made again and counted apart.
TEST(ProcessWin, OnlyItsOwnHandlesReachEachChild) {
  refusedStarts = 0;
  const std::wstring name = L"dokvela-release-" + std::to_wstring(GetCurrentProcessId());
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(release, nullptr);
  constexpr int quickThreads = 3, quickRuns = 15, longChildren = 8;
  const std::string test = std::to_string(GetCurrentProcessId());
  std::atomic<int> quickDone{0};
  std::mutex mu;
  std::vector<std::string> quickFailures;
  std::vector<int> longCodes;
  std::vector<std::thread> longRuns;
  std::thread starter([&] {
    for (int i = 0; i < longChildren; ++i) {
      // One long child for every few quick runs, so that long ones start while quick ones do.
      while (quickDone < i * quickThreads * quickRuns / longChildren) Sleep(1);
      longRuns.emplace_back([&] {
        auto r = runStarting({selfPath(), {"--wait-event", narrow(name.c_str()), test}, 0ms});
        std::lock_guard lock(mu);
        longCodes.push_back(r ? r->ExitCode : -1);
      });
    }
  });
  std::vector<std::thread> quick;
  for (int t = 0; t < quickThreads; ++t)
    quick.emplace_back([&] {
      for (int i = 0; i < quickRuns; ++i) {
        auto r = runStarting({selfPath(), {"--echo-args", "q"}, 120000ms});
        if (!r || r->Output != "[q](err)") {
          std::lock_guard lock(mu);
          quickFailures.push_back(r ? r->Output : r.error().message());
        }
        ++quickDone;
      }
    });
  for (auto& t : quick) t.join();
  SetEvent(release);
  starter.join();
  for (auto& t : longRuns) t.join();
  CloseHandle(release);
  std::printf("starts that Wine refused and that were made again: %d\n", refusedStarts.load());
  RecordProperty("refused_starts", std::to_string(refusedStarts.load()));
  EXPECT_TRUE(quickFailures.empty()) << "a quick run's time-out: it waited for a long child; "
                                      << ::testing::PrintToString(quickFailures);
  EXPECT_EQ(longCodes, std::vector<int>(longChildren, 0));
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

// The program's exit in the middle of its children's starts (decision of the exit: it first
// waits for a start in progress): every child is then in its job, which ends it with the
// program, and none is left suspended or running without a parent. Each round exits at another
// moment; the children left over are counted, reported and ended.
TEST(ProcessWin, AnExitDuringChildStartsLeavesNoChild) {
  constexpr int rounds = 12;
  int left = 0, exits = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string ms = std::to_string(150 + 37 * round % 200);
    std::wstring cmd = L"\"" + wideText(selfPath()) + L"\" --exit-while-starting " + wideText(ms);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(wideText(selfPath()).c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
      continue;  // Wine refused this start: not the fault looked for
    CloseHandle(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) ++exits;
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    // The job's end of its children is not instant, and much slower under Wine on a busy machine:
    // a child is left when it still runs after a bound that only a child outside its job reaches
    // (the children end only when killed).
    for (DWORD c : livingChildrenOf(pi.dwProcessId)) {
      HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, c);
      if (!p) continue;
      if (WaitForSingleObject(p, 120000) != WAIT_OBJECT_0) {
        ++left;
        TerminateProcess(p, 1);
      }
      CloseHandle(p);
    }
  }
  std::printf("children left after %d exits during their starts: %d\n", exits, left);
  RecordProperty("children_left", std::to_string(left));
  EXPECT_GE(exits, rounds / 2) << "too few rounds ran to show anything";
  EXPECT_EQ(left, 0);
}
