#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/base/process.h"

namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string systemToolPath(std::string_view) { return ""; }

Result<ProcessResult> runProcess(const ProcessRun& run) {
  if (run.Stop.stop_requested()) return fail(cancelledError());
  if (run.Program.empty() || run.Program.front() != '/')
    return fail("dasturni ishga tushirib bo‘lmadi: to‘liq yo‘l kerak: " + run.Program);
  int out[2], wake[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::string("dasturni ishga tushirib bo‘lmadi: ") + std::strerror(errno));
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return fail(std::string("dasturni ishga tushirib bo‘lmadi: ") + std::strerror(errno));
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.Program.c_str()));
  for (const auto& a : run.Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int execErr[2];
  if (::pipe2(execErr, O_CLOEXEC) != 0) execErr[0] = execErr[1] = -1;

  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // its own group, so that a kill reaches what it started
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execv(run.Program.c_str(), argv.data());
    int e = errno;
    if (execErr[1] >= 0) [[maybe_unused]] auto n = ::write(execErr[1], &e, sizeof e);
    ::_exit(127);
  }
  closeFd(out[1]);
  closeFd(execErr[1]);
  if (pid < 0) {
    int e = errno;
    closeFd(out[0]);
    closeFd(execErr[0]);
    ::close(wake[0]);
    ::close(wake[1]);
    return fail(std::string("dasturni ishga tushirib bo‘lmadi: ") + std::strerror(e));
  }
  int childErr = 0;
  if (execErr[0] >= 0) {
    if (::read(execErr[0], &childErr, sizeof childErr) != sizeof childErr) childErr = 0;
    closeFd(execErr[0]);
  }
  if (childErr != 0) {
    ::waitpid(pid, nullptr, 0);
    closeFd(out[0]);
    ::close(wake[0]);
    ::close(wake[1]);
    return fail("dasturni ishga tushirib bo‘lmadi: " + run.Program + ": " + std::strerror(childErr));
  }

  ProcessResult result;
  bool cancelled = false, timedOut = false;
  auto deadline = std::chrono::steady_clock::now() + run.Timeout;
  {
    std::stop_callback onStop(run.Stop, [&] {
      char b = 1;
      [[maybe_unused]] auto n = ::write(wake[1], &b, 1);
    });
    char buf[65536];
    while (out[0] >= 0) {
      int waitMs = -1;
      if (run.Timeout.count() > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          timedOut = true;
          break;
        }
        waitMs = static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
      }
      pollfd fds[2] = {{out[0], POLLIN, 0}, {wake[0], POLLIN, 0}};
      int n = ::poll(fds, 2, waitMs);
      if (n < 0 && errno == EINTR) continue;
      if (run.Stop.stop_requested()) {
        cancelled = true;
        break;
      }
      if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t got = ::read(out[0], buf, sizeof buf);
        if (got > 0) {
          result.Output.append(buf, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          closeFd(out[0]);  // end of output: every writer has closed it
        }
      }
    }
  }
  if (cancelled || timedOut) ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  closeFd(out[0]);
  ::close(wake[0]);
  ::close(wake[1]);
  if (cancelled) return fail(cancelledError());
  if (timedOut) return fail("dastur ishlash vaqti tugadi: " + run.Program);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return result;
}
