#pragma once
// The UI task queue: any thread hands a closure to the UI thread. The closure is stored under a
// fresh sequence number and a message posted to the main window (`msgUITask`, the number in
// wParam, through core/base/window.h) carries the number; the UI thread takes the task out and
// runs it (`runUITask`). A number with no stored task is ignored. When the post fails (no
// window, queue full) the task stays stored and never runs.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

using UITask = std::function<void()>;

// WM_APP + 41: wParam holds the task number, lParam is 0.
inline constexpr unsigned msgUITask = 0x8000 + 41;

// A map from task number to closure, safe for concurrent use.
class UITaskMap {
 public:
  void store(uintptr_t number, UITask task);
  // Takes the task out in one step; an empty function when none was stored.
  UITask loadAndDelete(uintptr_t number);
  size_t size() const;

 private:
  mutable std::mutex mu_;
  std::map<uintptr_t, UITask> tasks_;
};

extern std::mutex uiTaskMu;  // guards uiTaskSeq only
extern uintptr_t uiTaskSeq;  // number of the last task posted; 0 at start
extern UITaskMap uiTasks;

// Stores the task under the next number and posts msgUITask with it.
void postUITask(UITask task);

// The consumer of msgUITask (UI thread only): runs the task stored under number, if any.
void runUITask(uintptr_t number);
