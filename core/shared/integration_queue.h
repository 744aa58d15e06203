#pragma once
// The Windows integration's registry changes (the Explorer verbs, the Run entry) run off the UI
// thread, one at a time and in the order they were asked for, so that the window goes on
// answering while reg.exe runs; each one's end comes back to the UI thread through the UI task
// queue (core/base/uitask.h), where the caller changes its state and shows a failure.
//
// Every running copy of the program changes the same registry keys and stores the same switches:
// each change and its end (the switch stored) hold the lock that all copies of the session share
// (integrationLock, a named mutex on Windows), so that no copy's change runs between another's
// registry runs and the switch it stores, and a copy that reads the stored switch under it reads
// what the registry holds. The settings folder's lock stays out of it: it is held only briefly.
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "core/base/error.h"

// Waits up to `wait` for the lock and returns what lets it go (on the same thread); an empty
// function when no lock is to be had, the change then runs without it. An error when another
// process held it all that time: the change does not run, and its end gets that error (the
// switch's failure box). Set at start-up (core/wiring_win.cpp) to sessionIntegrationLock
// (integration_queue_win.h); unset: no lock.
using IntegrationLock = std::function<Result<std::function<void()>>(std::chrono::milliseconds wait)>;
IntegrationLock& integrationLock();
// How long a change waits for the lock: on the queue's thread, long enough for another copy's
// whole change of the verbs (some fifty reg.exe runs); on the UI thread, when no thread can be
// had, no longer than a save waits for the settings folder. Once a wait has run out, the next
// changes only try the lock, until one takes it: the other switch's change, queued behind, ends
// at once rather than after a wait of its own.
inline constexpr std::chrono::seconds integrationLockWait{30};
inline constexpr std::chrono::seconds integrationLockWaitOnUIThread{5};
// The error of a lock that another process held for the whole wait.
inline constexpr std::string_view integrationLockBusy =
    "Windows sozlamalari (Explorer menyusi, Windows bilan ishga tushirish) band: boshqa Dokvela oynasi ularni "
    "bo‘shatmadi";
// How long a change's lock waits for its end on the UI thread before it lets go all the same.
inline constexpr std::chrono::seconds integrationEndWait{30};

// Queues change (it runs on a background thread: it may touch nothing of the UI thread's) and
// then ended with its result on the UI thread, both under the lock. When no thread can be had,
// the queue runs on the calling thread at once; ended still comes through the UI task queue,
// after the lock was let go.
void queueIntegrationChange(std::function<Status()> change, std::function<void(const Status&)> ended);

// --- The two switches whose change runs reg.exe (their owner: core/shared/integration_switches.h) ---
enum class RegistrySwitch { Explorer, Startup };
// While changes of a switch run, the value the last of them writes: the switch says it is
// working and takes no click.
inline std::optional<bool> explorerChanging;
inline std::optional<bool> startupChanging;
std::optional<bool>& switchChanging(RegistrySwitch s);
// Queues change as the switch's latest, working with the value it writes (UI thread); the
// window repaints as it starts and ends. ended (may be empty) gets its result and whether a
// later change of the switch was queued meanwhile: that one's end then decides.
void queueSwitchChange(RegistrySwitch s, bool writes, std::function<Status()> change,
                       std::function<void(const Status&, bool superseded)> ended);
// The reset of the general settings, which stores the Run entry's switch off: when it was on or
// a change of it runs, apply(false) removes the entry (its failure is not shown) after that
// change, whose end then leaves the switch as the reset stored it.
void removeRunEntryForReset(std::function<Status(bool enable)> apply, bool wasOn);
