#include "core/base/powershell.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/base/clock.h"
#include "core/base/embedded.h"
#include "core/base/fs.h"
#include "core/base/strings.h"

namespace fs = std::filesystem;

namespace {

std::string_view embeddedText(std::string_view name) {
  const auto bytes = embeddedFile(name);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Removes the script file on every way out of a run.
struct RemoveFile {
  fs::path path;
  ~RemoveFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

}  // namespace

Result<std::string> powerShellScriptText(std::string_view name) {
  constexpr std::string_view include = "#include ";
  const std::string_view script = embeddedText(name);
  std::string out;
  for (size_t at = 0; at < script.size();) {
    const size_t end = std::min(script.find('\n', at), script.size() - 1) + 1;
    const std::string_view line = script.substr(at, end - at);
    if (line.starts_with(include)) {
      const std::string_view part = trimSpace(line.substr(include.size()));
      const std::string_view text = embeddedText(part);
      if (text.empty()) return fail("skript qismi topilmadi: " + std::string(part));
      out += text;
    } else {
      out += line;
    }
    at = end;
  }
  return out;
}

std::string powerShellProgram() { return systemToolPath("WindowsPowerShell\\v1.0\\powershell.exe"); }

std::vector<std::string> powerShellArgs(std::string_view scriptPath) {
  return {"-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File", std::string(scriptPath)};
}

std::string powerShellScriptFolder(std::string_view tempDir) {
  const std::string root = tempDir.empty() ? userTempDir() : std::string(tempDir);
  return pathString(toPath(root) / "Qorvanex" / "scripts");
}

PowerShellOutcome runPowerShellFile(const PowerShellRun& run) {
  const fs::path folder = toPath(powerShellScriptFolder(run.TempDir));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return {fail("skriptlar papkasi yaratilmadi: " + pathString(folder) + ": " + ec.message())};
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);

  // A name of its own for every run: the clock's tick alone can repeat (Windows' is 100 ns) when
  // two runs of one script start together, and the first to end would remove the other's file.
  static std::atomic<uint64_t> serial{0};
  const auto ns = unixNanos();
  const fs::path script =
      folder / toPath(std::to_string(ns) + std::to_string(serial.fetch_add(1)) + "_" + std::string(run.Script));
  const auto text = powerShellScriptText(run.Script);
  if (!text) return {fail(text.error())};
  if (auto w = writeFile(pathString(script), *text); !w) return {fail(w.error())};
  RemoveFile cleanup{script};
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write, ec);

  std::vector<std::string> args = powerShellArgs(pathString(script));
  args.insert(args.end(), run.Args.begin(), run.Args.end());
  const ProcessRun process{run.Program.empty() ? powerShellProgram() : run.Program, std::move(args), run.Timeout,
                           run.Stop};
  PowerShellOutcome out{run.Start ? run.Start(process) : runProcess(process)};
  // The runner says so itself: a clock read here again can disagree with its deadline by a tick.
  out.TimedOut = !out.Process && out.Process.error().is(ErrorKind::TimedOut);
  return out;
}
