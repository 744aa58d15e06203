#pragma once
// The system's own text for a Windows error code (FormatMessageW), trimmed; "xato <code>" when
// the system has none.
#include <string>

std::string systemErrorText(unsigned long code);
