#pragma once
// Finding the browser that runs pdf.js for the text layer: Microsoft Edge or Google Chrome.
// Candidates, in order: msedge.exe and then chrome.exe on the program search path (PATH; only
// absolute folders of it are searched, never the current folder); then, for each of the
// variables ProgramFiles(x86), ProgramFiles and LOCALAPPDATA that is not blank, Edge's and
// then Chrome's place below it (Microsoft\Edge\Application\msedge.exe,
// Google\Chrome\Application\chrome.exe). The first candidate that exists and is not a folder
// wins; candidates that are empty or were tried already (compared in lower case) are skipped.
#include <functional>
#include <string>
#include <string_view>

// The browser's full path, "" when none is found.
std::string findPDFJSBrowser();
// The same with the environment read through env (tests); PATH is split by listSeparator.
std::string findPDFJSBrowserWith(const std::function<std::string(std::string_view)>& env, char listSeparator);

// --- OS seams (browser_win.cpp / browser_posix.cpp) ---
// The value of the environment variable, "" when it is unset.
std::string environmentValue(std::string_view name);
// The separator of the folders in PATH: ';' on Windows, ':' elsewhere.
char pathListSeparator();
