#pragma once
// Hints to the OS about big buffers that are about to be written from start to end.
#include <cstddef>

// Asks for large pages on the whole 2 MiB blocks inside [p, p+n) when n is at least a few
// MiB. Writing a fresh 80 MB result in 4 KiB pages spends more time in page faults than in
// the conversion itself. Only a hint: where the OS has no such request it does nothing.
void adviseLargeWrite(void* p, size_t n);
