#include "core/base/uitask.h"

#include <utility>

#include "core/base/window.h"

std::mutex uiTaskMu;
uintptr_t uiTaskSeq = 0;
UITaskMap uiTasks;

void UITaskMap::store(uintptr_t number, UITask task) {
  std::lock_guard lock(mu_);
  tasks_.insert_or_assign(number, std::move(task));
}

UITask UITaskMap::loadAndDelete(uintptr_t number) {
  std::lock_guard lock(mu_);
  auto it = tasks_.find(number);
  if (it == tasks_.end()) return {};
  UITask task = std::move(it->second);
  tasks_.erase(it);
  return task;
}

size_t UITaskMap::size() const {
  std::lock_guard lock(mu_);
  return tasks_.size();
}

void postUITask(UITask task) {
  uintptr_t number;
  {
    std::lock_guard lock(uiTaskMu);
    number = ++uiTaskSeq;
  }
  uiTasks.store(number, std::move(task));
  // note: a failed post leaves the task stored; it never runs.
  postWindowMessage(msgUITask, number);
}

void runUITask(uintptr_t number) {
  if (UITask task = uiTasks.loadAndDelete(number)) task();
}
