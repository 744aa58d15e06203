#pragma once
// The Windows side of core/wininteg.h.
#include <string>
#include <vector>

// Points winIntegrationSeam() at reg.exe and rundll32.exe in the system folder, the shell's
// association notification and the running executable's path.
void installWinIntegrationSeam();
// The process's command-line arguments (the program's name first), UTF-8.
std::vector<std::string> processArguments();
