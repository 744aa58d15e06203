#pragma once
// PDF to Word, PowerPoint or Excel on the user's own computer: Windows PowerShell runs one of
// the embedded scripts (pdf_to_word.ps1, pdf_to_powerpoint.ps1, pdf_to_excel.ps1), which
// drives Microsoft Office by COM automation (PowerPoint also the Windows PDF renderer).
//
// Each run goes through the script runner (core/base/powershell.h) with the registered job's
// cancellation token (a cancelled job kills it) and works in a fresh
// "Qorvanex_pdf<kind>_<random>" folder in the temporary folder, removed on every way out. A run that has not ended after officeRunTimeout (a stuck Office)
// is killed and reported. Each script quits its Office application in a finally block.
// Runs on the PDF job's background task.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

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

// The exit codes with which a script says that an Office application is not installed
// (scripts/office_part.ps1).
inline constexpr std::pair<int, std::string_view> officeMissingExitCodes[] = {{3, "Word"}, {4, "Excel"}, {5, "PowerPoint"}};

// What a file that does not begin "%PDF-" (after blanks) gets; Office never sees it.
inline constexpr std::string_view notPDFText = "Bu fayl PDF emas. Haqiqiy PDF faylini tanlang.";

// The bytes of the produced DOCX, PPTX or XLSX. Errors: notPDFText (or the file's open error)
// before anything runs; "Windows PowerShell kompyuterda topilmadi. PDF → Word uchun Windows
// PowerShell kerak." (Word, PowerPoint or Excel in place of Word) when there is no PowerShell
// program, or when the run ended with exit code 0 and no output, which only a program that runs
// no script does; "Microsoft Word kompyuterda topilmadi. " and what the conversion needs ("PDF →
// Word uchun Word o‘rnatilgan bo‘lishi kerak.") when the script's exit code says an application
// it drives is missing; else the conversion's wording with the run's error behind "Texnik xato:"
// (the run's trimmed output; when there is none, "exit status N" or why PowerShell could not
// start; powerShellTimeoutText when the time-out killed it; a cancellation stays one), a read
// error of the output, or the invalid-output text when the output (white space trimmed) does
// not begin "PK".
Result<std::string> convertPDFToWordLocal(const std::string& pdfPath, const PowerShellEnv& env = {});
Result<std::string> convertPDFToPowerPointLocal(const std::string& pdfPath, const PowerShellEnv& env = {});
Result<std::string> convertPDFToExcelLocal(const std::string& pdfPath, const PowerShellEnv& env = {});
