#pragma once
// The exit's side of the process runner (core/base/process.h), Windows only.

// Waits for a child's start in progress and lets no other start begin, for good: each child is
// created suspended, put in its job (which ends it when this process ends) and resumed as one
// step, so that after this call every child is in its job or was never made. Called right
// before ExitProcess, which ends the threads that would start one.
void holdProcessStartsForExit();
