// A stand-in for the headless browser of the text layer, in the tests only (never shipped):
// natively the fake browser of editor/'s tests, on Windows the chrome.exe that editor/'s
// Windows tests put where the program looks for Chrome.
//
// Like the real browser it takes the program's arguments (a --user-data-dir=<folder> and the
// host page's address last), writes into its profile folder, fetches the host page, then the
// two scripts and the PDF at the addresses the page names, from the loopback server, and then
// does what the environment variable DOKVELA_BROWSER_STANDIN says (inherited from the test):
//   unset or "blocks"  posts one block per line of DOKVELA_BROWSER_STANDIN_TEXT (default: one
//                      line "Sahifa <page>"), then waits to be killed, as a browser stays open;
//   "empty"            posts an empty block list, then waits;
//   "error"            posts the error "Invalid page request.", then waits;
//   "blankerror"       posts an error of blanks only, then waits;
//   "notjson"          posts a body that is not JSON, then waits;
//   "get"              GETs the result path, then posts blocks, then waits;
//   "twice"            posts blocks "birinchi", then blocks "ikkinchi", then waits;
//   "exit0" / "exit3"  ends with that exit code without a report;
//   "hang"             waits to be killed without a report;
//   "child"            (POSIX) starts a child that sleeps, logs its pid, posts the error
//                      "Invalid page request.", then waits to be killed;
// A mode followed by "+exit" ends the program (exit code 0) after its posts instead of waiting.
// With DOKVELA_BROWSER_STANDIN_LOG set, it appends what it saw to that file, one line each:
// "pid <its pid>", "arg <argument>", then "<what> <HTTP status>" for each request (the host
// page, the scripts and the PDF by their names: "GET /extract.html", "GET /input.pdf"...),
// "page <number>", "child <pid>".
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

std::string env(const char* name) {
#ifdef _WIN32
  wchar_t wname[128];
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wname, 128);
  wchar_t buf[32768];
  DWORD n = GetEnvironmentVariableW(wname, buf, 32768);
  if (n == 0 || n >= 32768) return "";
  int len = WideCharToMultiByte(CP_UTF8, 0, buf, int(n), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf, int(n), out.data(), len, nullptr, nullptr);
  return out;
#else
  const char* v = std::getenv(name);
  return v ? v : "";
#endif
}

FILE* openFile(const std::string& path, const char* mode) {
#ifdef _WIN32
  wchar_t wpath[4096], wmode[8];
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wpath, 4096);
  MultiByteToWideChar(CP_UTF8, 0, mode, -1, wmode, 8);
  return _wfopen(wpath, wmode);
#else
  return std::fopen(path.c_str(), mode);
#endif
}

void log(const std::string& line) {
  const std::string path = env("DOKVELA_BROWSER_STANDIN_LOG");
  if (path.empty()) return;
  if (FILE* f = openFile(path, "ab")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

[[noreturn]] void waitToBeKilled() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 1; i < n; ++i) {
    int len = WideCharToMultiByte(CP_UTF8, 0, w[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(len > 0 ? len - 1 : 0), '\0');
    if (len > 1) WideCharToMultiByte(CP_UTF8, 0, w[i], -1, s.data(), len, nullptr, nullptr);
    args.push_back(s);
  }
#else
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
#endif
  return args;
}

// The text between `after` and the next `until` in s; empty when missing.
std::string between(const std::string& s, const std::string& after, const std::string& until) {
  const size_t a = s.find(after);
  if (a == std::string::npos) return "";
  const size_t b = s.find(until, a + after.size());
  return b == std::string::npos ? "" : s.substr(a + after.size(), b - a - after.size());
}

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string blocksBody(const std::vector<std::string>& lines) {
  std::string body = "{\"blocks\":[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) body += ",";
    body += "{\"text\":" + jsonText(lines[i]) + ",\"x\":0.1,\"y\":" + std::to_string(0.1 + 0.05 * double(i)) +
            ",\"w\":0.5,\"h\":0.02,\"font\":\"Liberation Serif\",\"fontId\":\"12R\",\"fontSize\":12,"
            "\"bold\":false,\"italic\":true,\"color\":\"#000000\"}";
  }
  return body + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = arguments(argc, argv);
  std::string profile, url;
#ifdef _WIN32
  log("pid " + std::to_string(GetCurrentProcessId()));
#else
  log("pid " + std::to_string(getpid()));
#endif
  for (const auto& a : args) {
    log("arg " + a);
    if (a.rfind("--user-data-dir=", 0) == 0) profile = a.substr(16);
  }
  if (!args.empty()) url = args.back();
  std::string mode = env("DOKVELA_BROWSER_STANDIN").empty() ? "blocks" : env("DOKVELA_BROWSER_STANDIN");
  const bool exitAfter = mode.size() > 5 && mode.compare(mode.size() - 5, 5, "+exit") == 0;
  if (exitAfter) mode.resize(mode.size() - 5);

  // A real profile is a folder with files in it.
  if (!profile.empty()) {
    if (FILE* f = openFile(profile + "/Local State", "wb")) {
      std::fputs("{}", f);
      std::fclose(f);
    }
  }
  if (mode == "exit3") return 3;

  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) {
    log("bad address " + url);
    return 2;
  }
  const int port = std::atoi(url.c_str() + prefix.size());
  const size_t pathStart = url.find('/', prefix.size());
  const std::string pagePath = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);

  auto get = [&](const std::string& what, const std::string& path, const httplib::Headers& headers = {}) {
    auto r = client.Get(path.c_str(), headers);
    log(what + " " + std::to_string(r ? r->status : -1));
    return r;
  };
  auto page = get("GET /extract.html", pagePath);
  if (!page || page->status != 200) return 4;
  const std::string resultPath = between(page->body, "const resultPath = \"", "\"");
  const std::string pageNo = between(page->body, "const pageNo = ", ";");
  log("page " + pageNo);
  get("GET /pdf.min.js", between(page->body, "<script src=\"", "\""));
  get("GET /pdf.worker.min.js", between(page->body, "workerSrc = \"", "\""));
  auto pdf = get("GET /input.pdf", between(page->body, "url: \"", "\""));
  if (!pdf || pdf->body.rfind("%PDF", 0) != 0) log("input.pdf is no PDF");

  auto post = [&](const std::string& what, const std::string& body) {
    auto r = client.Post(resultPath.c_str(), body, "application/json");
    log(what + " " + std::to_string(r ? r->status : -1));
  };
  std::vector<std::string> lines;
  {
    std::string text = env("DOKVELA_BROWSER_STANDIN_TEXT");
    if (text.empty()) text = "Sahifa " + pageNo;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) lines.push_back(text.substr(start, nl - start));
    lines.push_back(text.substr(start));
  }

  if (mode == "exit0") return 0;
  if (mode == "hang") waitToBeKilled();
  if (mode == "child") {
#ifndef _WIN32
    const pid_t child = fork();
    if (child == 0) {
      for (;;) pause();
    }
    log("child " + std::to_string(child));
#endif
    post("POST result", "{\"error\":\"Invalid page request.\"}");
    waitToBeKilled();
  }
  if (mode == "empty") post("POST result", "{\"blocks\":[]}");
  if (mode == "error") post("POST result", "{\"error\":\"Invalid page request.\"}");
  if (mode == "blankerror") post("POST result", "{\"error\":\" \\t \"}");
  if (mode == "notjson") post("POST result", "<html>Xato</html>");
  if (mode == "get") {
    get("GET result", resultPath);
    post("POST result", blocksBody(lines));
  }
  if (mode == "twice") {
    post("POST result", blocksBody({"birinchi"}));
    post("POST result", blocksBody({"ikkinchi"}));
  }
  if (mode == "blocks") post("POST result", blocksBody(lines));
  if (exitAfter) return 0;
  waitToBeKilled();
}
