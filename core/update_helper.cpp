// The helper mode of the program: "--apply-update <download> <target> <pid> <digest>".
#include <charconv>
#include <thread>

#include "core/base/fs.h"
#include "core/shared/dialogs.h"
#include "core/update.h"

namespace {

constexpr auto waitForOldProcess = std::chrono::milliseconds(30000);
constexpr int swapTries = 10;
constexpr auto swapPause = std::chrono::milliseconds(300);

bool parsePid(const std::string& text, int64_t& pid) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, pid);
  return !text.empty() && ec == std::errc() && ptr == end;
}

void pause(std::chrono::milliseconds d) {
  if (const auto& f = updateHooks().sleep) {
    f(d);
  } else {
    std::this_thread::sleep_for(d);
  }
}

Status replaceTarget(const std::string& from, const std::string& to) {
  const auto& f = updateHooks().replace;
  return f ? f(from, to) : replaceFile(from, to, true);
}

void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(toPath(path), ec);
}

}  // namespace

bool runUpdateHelper(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[1] != applyUpdateArg) return false;
  int64_t pid = 0;
  if (args.size() != 6 || !parsePid(args[4], pid)) return true;
  const std::string& download = args[2];
  const std::string& target = args[3];
  const std::string& digest = args[5];

  // A process id outside the system's range names no process: it cannot be opened.
  if (pid >= 0 && pid <= int64_t(UINT32_MAX)) {
    const auto& wait = updateHooks().waitForExit;
    if (wait && wait(static_cast<uint32_t>(pid), waitForOldProcess) == ProcessWait::StillRunning) {
      messageBox(dialogCaption, updateNotClosedText, mbIconError);
      return true;
    }
  }

  auto bytes = readFile(download);
  if (!bytes) {
    showError(bytes.error());
    return true;
  }
  auto signature = readFile(download + ".sig", 4096);
  const auto& source = updateHooks().source;
  const std::string key = source ? source().PublicKey : defaultUpdateSource().PublicKey;
  if (auto ok = verifyKeptDownload(*bytes, signature ? *signature : "", digest, key); !ok) {
    showError(ok.error());
    return true;
  }

  // Both copies reach the disk before the swap (written beside, flushed, then moved into
  // place): a full disk leaves no partial file, and a power loss after the swap leaves a whole
  // program, new or old.
  const std::string fresh = target + ".update-new";
  if (auto ok = writeFileAtomic(fresh, *bytes, 0700); !ok) {
    showError(ok.error());
    return true;
  }
  auto old = readFile(target);
  Status kept = old ? writeFileAtomic(target + ".bak", *old, 0700) : Status(fail(old.error()));
  if (!kept) {
    showError(kept.error());
    removeFile(fresh);
    return true;
  }

  Status moved;
  for (int attempt = 1; attempt <= swapTries; ++attempt) {
    moved = replaceTarget(fresh, target);
    if (moved) break;
    if (attempt < swapTries) pause(swapPause);
  }
  if (!moved) {
    // note: the ".update-new" file stays beside the executable.
    showError(wrapError("Dastur almashtirilmadi: %w", moved.error()));
    return true;
  }
  if (const auto& start = updateHooks().start) {
    showError(start(target, {}));
  } else {
    showError(Error{target + " ishga tushmadi"});
  }
  return true;
}
