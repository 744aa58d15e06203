#include <windows.h>

#include <atomic>
#include <mutex>

#include "core/base/process.h"
#include "core/base/process_win.h"
#include "core/base/system_error_win.h"
#include "core/base/utf_win.h"

namespace {

struct Handle {
  HANDLE h{nullptr};
  Handle() = default;
  explicit Handle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void reset(HANDLE v = nullptr) {
    if (h) CloseHandle(h);
    h = v == INVALID_HANDLE_VALUE ? nullptr : v;
  }
};

// Inheritable handles reach every child started while they are open: each run makes its
// inheritable handles, starts its child and closes them while it holds this lock, so that one
// run's pipe never leaks into another run's child (which would keep the pipe open, and the run
// waiting, until that child ends). The child is also put in its job and resumed under it, so
// that the exit, which takes it first, never leaves a child suspended outside its job.
std::mutex startMu;

}  // namespace

std::string systemToolPath(std::string_view exeName) {
  wchar_t buf[MAX_PATH + 1];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  std::string dir = fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir + "\\" + std::string(exeName);
}

Result<ProcessResult> runProcess(const ProcessRun& run) {
  if (run.Stop.stop_requested()) return fail(cancelledError());
  auto startError = [&](DWORD code) {
    return fail(std::string(processStartFailed) + run.Program + ": " + systemErrorText(code));
  };
  static std::atomic<unsigned> counter{0};
  std::wstring pipeName = L"\\\\.\\pipe\\dokvela-run-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(counter++);
  Handle readEnd(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                  PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr));
  if (!readEnd.h) return startError(GetLastError());

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  std::wstring app = wideText(run.Program);
  std::wstring cmd = wideText(windowsCommandLine(run.Program, run.Args));
  PROCESS_INFORMATION pi{};
  Handle process, thread;
  // A job object takes what the program starts down with it when it is killed.
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (job.h) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  {
    std::lock_guard lock(startMu);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle writeEnd(CreateFileW(pipeName.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
    if (!writeEnd.h) return startError(GetLastError());
    Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    si.hStdInput = nul.h;
    si.hStdOutput = writeEnd.h;
    si.hStdError = writeEnd.h;
    // The program by its full path (lpApplicationName): nothing is searched, no shell runs.
    if (!CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
      return startError(GetLastError());
    process.reset(pi.hProcess);
    thread.reset(pi.hThread);
    if (job.h && !AssignProcessToJobObject(job.h, process.h)) job.reset();
    ResumeThread(thread.h);
  }  // the child's copies of the write end and NUL are the only ones left

  Handle cancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle readEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::stop_callback onStop(run.Stop, [&] { SetEvent(cancelEvent.h); });
  ULONGLONG deadline = run.Timeout.count() > 0 ? GetTickCount64() + static_cast<ULONGLONG>(run.Timeout.count()) : 0;
  auto waitLeft = [&]() -> DWORD {
    if (!deadline) return INFINITE;
    ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7fffffff));
  };

  ProcessResult result;
  bool cancelled = false, timedOut = false, eof = false;
  char buf[65536];
  while (!eof && !cancelled && !timedOut) {
    // A child that writes without a pause completes every read at once, and the wait below
    // then always sees the read first: the stop and the deadline are checked on every turn.
    if (run.Stop.stop_requested()) {
      cancelled = true;
      break;
    }
    if (deadline && GetTickCount64() >= deadline) {
      timedOut = true;
      break;
    }
    OVERLAPPED ov{};
    ov.hEvent = readEvent.h;
    ResetEvent(readEvent.h);
    DWORD got = 0;
    if (!ReadFile(readEnd.h, buf, sizeof buf, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING) {
      eof = true;  // broken pipe: every writer has closed it
      break;
    }
    HANDLE waits[2] = {readEvent.h, cancelEvent.h};
    DWORD w = WaitForMultipleObjects(2, waits, FALSE, waitLeft());
    if (w != WAIT_OBJECT_0) {
      cancelled = w == WAIT_OBJECT_0 + 1;
      timedOut = !cancelled;
      CancelIoEx(readEnd.h, &ov);
    }
    if (GetOverlappedResult(readEnd.h, &ov, &got, TRUE)) {
      result.Output.append(buf, got);
    } else if (GetLastError() != ERROR_OPERATION_ABORTED) {
      eof = true;
    }
  }
  if (!cancelled && !timedOut) {
    HANDLE waits[2] = {process.h, cancelEvent.h};
    DWORD w = WaitForMultipleObjects(2, waits, FALSE, waitLeft());
    cancelled = w == WAIT_OBJECT_0 + 1;
    timedOut = w == WAIT_TIMEOUT;
  }
  if (cancelled || timedOut) {
    if (!job.h || !TerminateJobObject(job.h, 1)) TerminateProcess(process.h, 1);
    WaitForSingleObject(process.h, 5000);
    if (cancelled) return fail(cancelledError());
    return fail("dastur ishlash vaqti tugadi: " + run.Program, ErrorKind::TimedOut);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  result.ExitCode = static_cast<int>(code);
  return result;
}

void holdProcessStartsForExit() { startMu.lock(); }
