#pragma once
// The main window's procedure, a chain of three: `wndProc` hands every message first to
// `proWndProc`, which hands it first to `enhancedWndProc`. A stage that reports a message
// handled ends its journey; a stage may also act on a message and pass it on.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

struct StageResult {
  LRESULT result{0};
  bool handled{false};
};

LRESULT CALLBACK wndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
StageResult proWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
StageResult enhancedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// What closing the window saves and stops before the quit message; Esc that quits runs the
// same steps, so nothing typed is lost either way.
void runCloseSteps();

// Every path of a drop, in drop order, each asked for its own length first.
std::vector<std::string> droppedFiles(HDROP drop);
