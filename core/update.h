#pragma once
// Self-update. A check (`checkUpdate`) downloads the published build on a background task
// (core/update_fetch.h), compares its SHA-256 digest with the running executable's (any
// difference counts as an update) and hands the outcome to the UI thread as a UI task, which
// alone writes the state below. Installing (`downloadUpdate`) verifies the kept download again,
// copies the running program beside it as "update-helper.exe", starts that copy in helper mode
// and closes the window. The helper (`runUpdateHelper`) waits for the old process, verifies the
// download a third time (digest, form, signature), keeps the old executable as ".bak", moves the
// new one over it through ".update-new" and starts it. Nothing unverified is ever installed.
//
// The address is `UpdateURL` of proSettings (empty: no check, and the tab says so); the maker's
// public key is the setting "update.public_key". The operating system is reached through
// `updateHooks()`: the Windows side installs the real calls (core/wiring_win.cpp), tests their own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/update_fetch.h"

// --- State of the update tab (UI thread) ---
inline bool updateBusy = false;  // a check runs
inline std::string updatePath;   // a kept download that differs from the running program
inline std::string updateHash;   // its SHA-256, lower-case hexadecimal
inline std::string updateStatus;  // the last check's outcome; empty before the first one

// The status line before any check: with an address, or without one (the build has none).
inline constexpr std::string_view updateReadyText = "Yangilanish manzili avtomatik ulangan. Tekshirish tugmasini bosing.";
inline constexpr std::string_view updateNotConfiguredText = "Yangilanish manzili dasturning ushbu versiyasida sozlanmagan.";
// A check's error in a build without an address.
inline constexpr std::string_view updateNotConfiguredError = "Yangilanish manzili dasturning ushbu versiyasida sozlanmagan";

inline constexpr std::string_view updateCheckingText = "Serverdagi dastur tekshirilmoqda...";
inline constexpr std::string_view updateFailedPrefix = "Tekshirish bajarilmadi: ";
inline constexpr std::string_view updateSameText = "Sizdagi fayl serverdagi nusxa bilan bir xil.";
inline constexpr std::string_view updateDifferentText =
    "Serverda sizdagidan farqli dastur nusxasi mavjud. O‘rnatish tugmasi orqali almashtirishingiz mumkin.\n"
    "Versiya raqami bir xil bo‘lishi mumkin; fayl tarkibi solishtirildi.";
inline constexpr std::string_view updateDifferentBox =
    "Serverdagi fayl sizdagidan farq qiladi. Sozlamalar - Yangilanish bo‘limida ko‘rishingiz mumkin.";
inline constexpr std::string_view updateBusyJobText = "Avval ishlayotgan jarayonni tugating";
inline constexpr std::string_view updateConfirmText =
    "Natijalarni saqlaganingizni tekshiring.\nDastur yopilib, serverdagi EXE bilan almashtiriladi.\n\nDavom etilsinmi?";
inline constexpr std::string_view updateNotClosedText = "Dastur yopilmadi. Yangilanish bekor qilindi.";
inline constexpr std::string_view updateHelperName = "update-helper.exe";
inline constexpr std::string_view applyUpdateArg = "--apply-update";

// How waiting for the old process ended.
enum class ProcessWait { Ended, StillRunning, NotOpened };

// The operating system as self-update needs it; set at start-up by core/wiring_win.cpp, tests
// set their own. Each empty member has a stated fallback.
struct UpdateHooks {
  std::function<Result<std::string>()> exePath;  // the running executable (empty: an error)
  std::function<uint32_t()> processId;           // this process's id (empty: 0)
  // Starts a program without waiting (empty: an error).
  std::function<Status(const std::string& program, const std::vector<std::string>& args)> start;
  // Opens the process for waiting and waits up to the time (empty: NotOpened).
  std::function<ProcessWait(uint32_t pid, std::chrono::milliseconds)> waitForExit;
  // Moves from over to, replacing it, written through (empty: replaceFile of core/base/fs.h).
  std::function<Status(const std::string& from, const std::string& to)> replace;
  std::function<void(std::chrono::milliseconds)> sleep;  // empty: the thread sleeps
  std::function<UpdateSource()> source;                  // empty: defaultUpdateSource()
};
UpdateHooks& updateHooks();

// The settings of a check: UpdateURL (trimmed), the public key setting, the user's temporary
// folder, 180 s, 250 MiB.
UpdateSource defaultUpdateSource();

// The update tab's status line: updateStatus, or before any check updateReadyText, or
// updateNotConfiguredText when there is no address.
std::string updateTabStatus();

// Starts a check (UI thread): nothing while one runs; without an address the status says that
// updates are not set up in this build. atStartup makes a differing build also show the
// information box.
void checkUpdate(bool atStartup);
// The start-up form: a check when AutoUpdate is on and the address is not empty.
void checkUpdateAtStartup();

// What a check's background task hands back.
struct UpdateCheckResult {
  std::optional<Error> Err;
  bool Same{false};
  UpdateDownload Download;
  bool AtStartup{false};
};
// The background task of a check: the download, then the comparison with the running program.
UpdateCheckResult runUpdateCheck(const UpdateSource& source, bool atStartup);
// The check's UI task: clears updateBusy and sets the status, the kept download and the box.
void finishUpdateCheck(const UpdateCheckResult& result);

// The install button's action (UI thread).
void downloadUpdate();
// The helper's command line: "--apply-update", download, target, decimal pid, digest.
std::vector<std::string> updateHelperArgs(const std::string& download, const std::string& target, uint32_t pid,
                                          const std::string& digest);

// Called first thing at start-up with the process's arguments (the program's name first):
// false for a normal start; true when the process ran as the helper and must end.
bool runUpdateHelper(const std::vector<std::string>& args);
