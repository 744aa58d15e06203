#pragma once
// PDF to Word, PowerPoint or Excel on the user's own computer: Windows PowerShell runs one of
// the embedded scripts (pdf_to_word.ps1, pdf_to_powerpoint.ps1, pdf_to_excel.ps1), which
// drives Microsoft Office by COM automation (PowerPoint also the Windows PDF renderer).
//
// Each run writes its script to Qorvanex\scripts under the temporary folder ("office_<ns>.ps1",
// deleted after the run) and works in a fresh "Qorvanex_pdf<kind>_<random>" folder there,
// removed on every way out. PowerShell is started by its full path in the system folder,
// with quoted arguments, a hidden window and the registered job's cancellation token (a
// cancelled job kills it). A run that has not ended after officeRunTimeout (a stuck Office)
// is killed and reported. Each script quits its Office application in a finally block.
// Runs on the PDF job's background task.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

// Where a run looks for PowerShell and puts its files. Empty fields: the system's
// (systemToolPath of WindowsPowerShell\v1.0\powershell.exe, userTempDir()); tests set them.
inline constexpr std::chrono::milliseconds officeRunTimeout = std::chrono::minutes(10);

struct PowerShellEnv {
  std::string program;
  std::string tempDir;
  std::chrono::milliseconds timeout{0};  // 0: officeRunTimeout
};

// The error of a run killed at its time-out, e.g. "PowerShell 10 daqiqa ichida tugamadi va
// to‘xtatildi".
std::string powerShellTimeoutText(std::chrono::milliseconds timeout);

// The PowerShell program a run starts.
std::string powerShellProgram(const PowerShellEnv& env = {});

// Runs script with args after "-File <script>". Exit code 0: the output (standard output and
// error together). Otherwise an error with the trimmed output, or, when there is none, the
// process failure ("exit status N", or why it could not start), or powerShellTimeoutText when
// the time-out killed it. A cancellation stays one.
Result<std::string> runPowerShellFile(std::string_view script, const std::vector<std::string>& args,
                                      const PowerShellEnv& env = {});

// The bytes of the produced DOCX, PPTX or XLSX. Errors: the conversion's wording with the
// run's error behind "Texnik xato:", a read error of the output, or the invalid-output text
// when the output (white space trimmed) does not begin "PK".
Result<std::string> convertPDFToWordLocal(const std::string& pdfPath, const PowerShellEnv& env = {});
Result<std::string> convertPDFToPowerPointLocal(const std::string& pdfPath, const PowerShellEnv& env = {});
Result<std::string> convertPDFToExcelLocal(const std::string& pdfPath, const PowerShellEnv& env = {});

// The arguments before the caller's, in order.
std::vector<std::string> powerShellArgs(std::string_view scriptPath);
