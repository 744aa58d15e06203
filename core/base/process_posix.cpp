#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/base/process.h"

namespace {

// A descriptor closed when it goes out of scope, as the Windows side's Handle.
struct Fd {
  int fd{-1};
  Fd() = default;
  explicit Fd(int v) : fd(v) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

struct Pipe {
  Fd read, write;
};

std::unexpected<Error> startFailed(int err) {
  return fail(std::string(processStartFailed) + std::strerror(err));
}

Result<Pipe> makePipe(int flags) {
  int ends[2];
  if (::pipe2(ends, flags) != 0) return startFailed(errno);
  return Pipe{Fd(ends[0]), Fd(ends[1])};
}

// In the child: its own process group (so that a kill reaches what it starts), standard input
// from /dev/null, standard output and error into out; an exec that fails writes its errno to
// execErr.
[[noreturn]] void execChild(const std::string& program, std::vector<char*>& argv, int out, int execErr) {
  ::setpgid(0, 0);
  int devnull = ::open("/dev/null", O_RDONLY);
  if (devnull >= 0) ::dup2(devnull, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::execv(program.c_str(), argv.data());
  int e = errno;
  if (execErr >= 0) [[maybe_unused]] auto n = ::write(execErr, &e, sizeof e);
  ::_exit(127);
}

// The errno of a failed exec, or 0 once the exec succeeded (the pipe closes on exec).
int execError(Fd& execErr) {
  int childErr = 0;
  if (execErr && ::read(execErr.fd, &childErr, sizeof childErr) != sizeof childErr) childErr = 0;
  execErr.reset();
  return childErr;
}

struct Collected {
  bool cancelled{false};
  bool timedOut{false};
};

// Reads out until every writer has closed it, the run is cancelled (woken through wake) or its
// time is up.
Collected collectOutput(const ProcessRun& run, Fd& out, const Pipe& wake, std::string& output) {
  Collected c;
  const auto deadline = std::chrono::steady_clock::now() + run.Timeout;
  std::stop_callback onStop(run.Stop, [&] {
    char b = 1;
    [[maybe_unused]] auto n = ::write(wake.write.fd, &b, 1);
  });
  char buf[65536];
  while (out) {
    int waitMs = -1;
    if (run.Timeout.count() > 0) {
      // Rounded up: a wait cut to whole milliseconds would end the run before its time.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        c.timedOut = true;
        break;
      }
      waitMs = static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
    }
    pollfd fds[2] = {{out.fd, POLLIN, 0}, {wake.read.fd, POLLIN, 0}};
    int n = ::poll(fds, 2, waitMs);
    if (n < 0 && errno == EINTR) continue;
    if (run.Stop.stop_requested()) {
      c.cancelled = true;
      break;
    }
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = ::read(out.fd, buf, sizeof buf);
      if (got > 0) {
        output.append(buf, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        out.reset();  // end of output: every writer has closed it
      }
    }
  }
  return c;
}

int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::string systemToolPath(std::string_view) { return ""; }

Result<ProcessResult> runProcess(const ProcessRun& run) {
  if (run.Stop.stop_requested()) return fail(cancelledError());
  if (run.Program.empty() || run.Program.front() != '/')
    return fail(std::string(processStartFailed) + "to‘liq yo‘l kerak: " + run.Program);
  auto out = makePipe(O_CLOEXEC);
  if (!out) return fail(out.error());
  auto wake = makePipe(O_CLOEXEC | O_NONBLOCK);
  if (!wake) return fail(wake.error());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.Program.c_str()));
  for (const auto& a : run.Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Pipe execErr = makePipe(O_CLOEXEC).value_or(Pipe{});  // without it a failed exec reads as exit 127

  const pid_t pid = ::fork();
  if (pid == 0) execChild(run.Program, argv, out->write.fd, execErr.write.fd);
  const int forkErr = errno;
  out->write.reset();  // the child's copies remain: the output ends when the last one closes
  execErr.write.reset();
  if (pid < 0) return startFailed(forkErr);
  if (int childErr = execError(execErr.read); childErr != 0) {
    ::waitpid(pid, nullptr, 0);
    return fail(std::string(processStartFailed) + run.Program + ": " + std::strerror(childErr));
  }

  ProcessResult result;
  const Collected c = collectOutput(run, out->read, *wake, result.Output);
  if (c.cancelled || c.timedOut) ::kill(-pid, SIGKILL);
  const int status = waitForExit(pid);
  if (c.cancelled) return fail(cancelledError());
  if (c.timedOut) return fail("dastur ishlash vaqti tugadi: " + run.Program, ErrorKind::TimedOut);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return result;
}
