// A stand-in for powershell.exe in the Windows-side tests, installed at its place in the test
// Wine prefix (system32\WindowsPowerShell\v1.0). Never shipped.
//
// It honours the contract of the program's Office scripts: "-File <script>" must name an
// existing script, -PdfPath the source, -OutPath the file to write (its extension decides
// DOCX, PPTX or XLSX), -ImgDir (PowerPoint) a folder to create. What it does is chosen by the
// environment variable DOKVELA_POWERSHELL_STANDIN (inherited from the test):
//   unset or "ok"  a real Office package (a ZIP of XML parts) at OutPath, exit 0;
//   "fail"         an error text on standard error, exit 1 (Office missing);
//   "silent"       exit 1 with no output;
//   "missing"      nothing written, the script's own message, exit 1;
//   "noword", "noexcel", "nopowerpoint"
//                  the application is not installed: its message, exit 3, 4 or 5;
//   "noscript"     exit 0 with nothing written, as a program in PowerShell's place that runs no
//                  script (Wine's own powershell.exe);
//   "notzip"       a file that is no ZIP at OutPath, exit 0;
//   "hang"         waits for ever (until killed).
//
// The editor's page scripts (render_pdf_editor_bitmap.ps1, render_pdf_editor_page.ps1) take
// -PdfPath, -OutDir (created when missing) and -PageNo (a whole number). The mode may name a
// mode per script, "bitmap=<mode>,ocr=<mode>" (a script not named does "ok"):
//   "ok"       editor_page.bmp, a white 24-bit BMP 1800 pixels wide with the proportions of the
//              PDF's first /MediaBox (A4 without one); the OCR script also ocr.json, UTF-8
//              with a byte-order mark, with two lines, the first "Skanerlangan sahifa <page>";
//   "nobom"    (OCR) the same ocr.json without the byte-order mark;
//   "empty"    (OCR) ocr.json with no lines;
//   "noocr"    (OCR) the picture but no ocr.json;
//   "nobmp"    exit 0 with no file written;
//   "fail", "silent", "hang" as for the Office scripts.
// The thumbnail script (render_pdf_preview.ps1) takes -PdfPath, -OutDir and -MaxPages; the mode
// may name it as "preview=<mode>":
//   "ok"       page_0001.bmp ... page_<MaxPages>.bmp in OutDir (created), each 340 pixels wide
//              with the proportions of the PDF's first /MediaBox, white with a dark band as
//              long as the page number says, so that the pages can be told apart;
//   "fail", "silent", "hang" as for the Office scripts.
// With DOKVELA_POWERSHELL_STANDIN_LOG set, every argument is appended to that file, one a line,
// followed by a line "--".
#include <windows.h>
#include <shellapi.h>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/path.h"
#include "core/base/utf_win.h"

namespace {

std::string env(const wchar_t* name) {
  wchar_t buf[4096];
  DWORD n = GetEnvironmentVariableW(name, buf, DWORD(std::size(buf)));
  return n > 0 && n < std::size(buf) ? narrowText(buf) : std::string();
}

void say(DWORD which, const std::string& s) {
  DWORD n = 0;
  WriteFile(GetStdHandle(which), s.data(), DWORD(s.size()), &n, nullptr);
}

[[noreturn]] void failWith(const std::string& text) {
  say(STD_ERROR_HANDLE, text + "\r\n");
  ExitProcess(1);
}

bool exists(const std::string& path) { return GetFileAttributesW(wideText(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool writeAll(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(wideText(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
  CloseHandle(h);
  return ok;
}

using Parts = std::vector<std::pair<std::string, std::string>>;

const char* rels(const char* target) {
  static std::string s;
  s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"") +
      target + "\"/></Relationships>";
  return s.c_str();
}

std::string contentTypes(const std::string& part, const std::string& type) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/></Types>";
}

// The smallest package of each kind that says where it came from.
Parts packageParts(const std::string& ext, const std::string& pdfPath) {
  std::string from;
  for (char c : pdfPath) from += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
  if (ext == ".pptx")
    return {{"[Content_Types].xml", contentTypes("ppt/presentation.xml", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml")},
            {"_rels/.rels", rels("ppt/presentation.xml")},
            {"ppt/presentation.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><!-- " + from + " --></p:presentation>"}};
  if (ext == ".xlsx")
    return {{"[Content_Types].xml", contentTypes("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
            {"_rels/.rels", rels("xl/workbook.xml")},
            {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets><sheet name=\"Matn\" sheetId=\"1\"/></sheets><!-- " + from + " --></workbook>"}};
  return {{"[Content_Types].xml", contentTypes("word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")},
          {"_rels/.rels", rels("word/document.xml")},
          {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>" + from + "</w:t></w:r></w:p></w:body></w:document>"}};
}

bool writePackage(const std::string& out, const Parts& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!buffer) return false;
  zip_source_keep(buffer);
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  if (!z) return false;
  for (const auto& [name, text] : parts) {
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    if (!s || zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) return false;
  }
  if (zip_close(z) != 0) return false;
  std::string bytes;
  if (zip_source_open(buffer) == 0) {
    char chunk[4096];
    zip_int64_t n;
    while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, size_t(n));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return !bytes.empty() && writeAll(out, bytes);
}

// A white 24-bit bottom-up BMP of width x height.
std::string whiteBMP(int width, int height) {
  const uint32_t row = uint32_t(width * 3 + 3) / 4 * 4;
  const uint32_t pixels = row * uint32_t(height);
  std::string b(54, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 54 + pixels, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(width), 4);
  put(22, uint32_t(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixels, 4);
  b.append(pixels, '\xFF');
  return b;
}

// Width / height of the first /MediaBox of the PDF; A4's when there is none.
double pageProportion(const std::string& pdfPath) {
  std::string bytes;
  HANDLE h = CreateFileW(wideText(pdfPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    char buf[65536];
    DWORD n = 0;
    while (bytes.size() < (64u << 20) && ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    CloseHandle(h);
  }
  const size_t at = bytes.find("/MediaBox");
  double box[4] = {0, 0, 595, 842};
  if (at != std::string::npos) {
    const size_t open = bytes.find('[', at);
    if (open != std::string::npos &&
        std::sscanf(bytes.c_str() + open + 1, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) != 4) {
      box[0] = box[1] = 0;
      box[2] = 595;
      box[3] = 842;
    }
  }
  const double w = box[2] - box[0], h2 = box[3] - box[1];
  return w > 0 && h2 > 0 ? w / h2 : 595.0 / 842.0;
}

// The mode for one editor script: "bitmap=<m>,ocr=<m>" names them; a plain mode is for all.
std::string editorMode(const std::string& all, const std::string& which) {
  if (all.find('=') == std::string::npos) return all.empty() ? "ok" : all;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(start, end - start);
    if (item.rfind(which + "=", 0) == 0) return item.substr(which.size() + 1);
    start = end + 1;
  }
  return "ok";
}

[[noreturn]] void editorScript(const std::vector<std::string>& args, const std::string& script) {
  std::string pdf, outDir, pageNo;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-PdfPath") pdf = args[i + 1];
    if (args[i] == "-OutDir") outDir = args[i + 1];
    if (args[i] == "-PageNo") pageNo = args[i + 1];
  }
  if (pdf.empty() || outDir.empty() || pageNo.empty())
    failWith("Cannot process command because of one or more missing mandatory parameters: PdfPath OutDir PageNo.");
  if (pageNo.find_first_not_of("0123456789") != std::string::npos)
    failWith("Cannot process argument transformation on parameter 'PageNo'. Cannot convert value \"" + pageNo +
             "\" to type \"System.Int32\".");
  const bool ocr = script.size() >= 26 && script.compare(script.size() - 26, 26, "render_pdf_editor_page.ps1") == 0;
  const std::string mode = editorMode(env(L"DOKVELA_POWERSHELL_STANDIN"), ocr ? "ocr" : "bitmap");
  if (mode == "hang") {
    say(STD_OUTPUT_HANDLE, "kutilmoqda\r\n");
    for (;;) Sleep(1000);
  }
  if (mode == "fail")
    failWith(ocr ? "Exception calling \"RecognizeAsync\": The OCR language pack is not installed."
                 : "Exception calling \"RenderToStreamAsync\" with \"2\" argument(s): \"The parameter is incorrect.\"");
  if (mode == "silent") ExitProcess(1);
  if (!exists(pdf)) failWith("Fayl topilmadi: " + pdf);
  CreateDirectoryW(wideText(outDir).c_str(), nullptr);
  if (mode == "nobmp") ExitProcess(0);
  const int height = int(1800 / pageProportion(pdf) + 0.5);
  if (!writeAll(outDir + "\\editor_page.bmp", whiteBMP(1800, height))) failWith("cannot write " + outDir);
  if (ocr && mode != "noocr") {
    std::string json = mode == "empty" ? "{\"blocks\":[]}"
                                       : "{\"blocks\":[{\"text\":\"Skanerlangan sahifa " + pageNo +
                                             "\",\"x\":0.1,\"y\":0.1,\"w\":0.6,\"h\":0.03},"
                                             "{\"text\":\"Ikkinchi qator\",\"x\":0.1,\"y\":0.15,\"w\":0.4,\"h\":0.03}]}";
    if (mode != "nobom") json = "\xEF\xBB\xBF" + json;
    if (!writeAll(outDir + "\\ocr.json", json)) failWith("cannot write " + outDir);
  }
  ExitProcess(0);
}

// The thumbnail script's contract.
[[noreturn]] void previewScript(const std::vector<std::string>& args) {
  std::string pdf, outDir, maxPages;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-PdfPath") pdf = args[i + 1];
    if (args[i] == "-OutDir") outDir = args[i + 1];
    if (args[i] == "-MaxPages") maxPages = args[i + 1];
  }
  if (pdf.empty() || outDir.empty())
    failWith("Cannot process command because of one or more missing mandatory parameters: PdfPath OutDir.");
  if (maxPages.empty() || maxPages.find_first_not_of("0123456789") != std::string::npos)
    failWith("Cannot process argument transformation on parameter 'MaxPages'.");
  const std::string mode = editorMode(env(L"DOKVELA_POWERSHELL_STANDIN"), "preview");
  if (mode == "hang") {
    say(STD_OUTPUT_HANDLE, "kutilmoqda\r\n");
    for (;;) Sleep(1000);
  }
  if (mode == "fail")
    failWith("Exception calling \"LoadFromFileAsync\": The Windows PDF renderer is not available.");
  if (mode == "silent") ExitProcess(1);
  if (!exists(pdf)) failWith("Fayl topilmadi: " + pdf);
  CreateDirectoryW(wideText(outDir).c_str(), nullptr);
  const int width = 340, height = int(width / pageProportion(pdf) + 0.5);
  const int pages = std::atoi(maxPages.c_str());
  const size_t row = size_t(width * 3 + 3) / 4 * 4;
  for (int n = 1; n <= pages; ++n) {
    std::string bmp = whiteBMP(width, height);
    // A dark band near the top (rows are stored bottom-up), n * 20 pixels long.
    for (int y = height - 40; y < height - 24 && y >= 0; ++y)
      for (int x = 20; x < std::min(width - 20, 20 + n * 20); ++x)
        for (int c = 0; c < 3; ++c) bmp[54 + size_t(y) * row + size_t(x) * 3 + size_t(c)] = char(0x40);
    char name[40];
    std::snprintf(name, sizeof name, "\\page_%04d.bmp", n);
    if (!writeAll(outDir + name, bmp)) failWith("cannot write " + outDir);
  }
  ExitProcess(0);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(narrowText(wargv[i]));

  if (std::string log = env(L"DOKVELA_POWERSHELL_STANDIN_LOG"); !log.empty()) {
    HANDLE h = CreateFileW(wideText(log).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      std::string text;
      for (const auto& a : args) text += a + "\n";
      text += "--\n";
      DWORD n = 0;
      WriteFile(h, text.data(), DWORD(text.size()), &n, nullptr);
      CloseHandle(h);
    }
  }

  std::string script, pdf, out, imgDir;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-File") script = args[i + 1];
    if (args[i] == "-PdfPath") pdf = args[i + 1];
    if (args[i] == "-OutPath") out = args[i + 1];
    if (args[i] == "-ImgDir") imgDir = args[i + 1];
  }
  if (script.empty() || !exists(script)) failWith("The argument '" + script + "' to the -File parameter does not exist.");
  if (script.find("render_pdf_editor_") != std::string::npos) editorScript(args, script);
  if (script.find("render_pdf_preview.ps1") != std::string::npos) previewScript(args);
  if (pdf.empty() || out.empty()) failWith("Cannot process command because of one or more missing mandatory parameters: PdfPath OutPath.");
  if (!exists(pdf)) failWith("Fayl topilmadi: " + pdf);

  const std::string ext = lowerExtension(out);
  const std::string kind = ext == ".pptx" ? "PPTX" : ext == ".xlsx" ? "XLSX" : "DOCX";
  const std::string mode = env(L"DOKVELA_POWERSHELL_STANDIN");
  if (mode == "hang") {
    say(STD_OUTPUT_HANDLE, "kutilmoqda\r\n");
    for (;;) Sleep(1000);
  }
  if (mode == "fail")
    failWith("New-Object : Retrieving the COM class factory for component failed due to the following error: 80040154 Class not registered.");
  if (mode == "silent") ExitProcess(1);
  if (mode == "missing") failWith(kind + " natija yaratilmadi.");
  for (auto [name, app, code] : {std::tuple{"noword", "Word", 3}, {"noexcel", "Excel", 4}, {"nopowerpoint", "PowerPoint", 5}})
    if (mode == name) {
      say(STD_ERROR_HANDLE, std::string(app) + ".Application topilmadi\r\n");
      ExitProcess(code);
    }
  if (mode == "noscript") ExitProcess(0);
  if (!imgDir.empty()) CreateDirectoryW(wideText(imgDir).c_str(), nullptr);
  if (mode == "notzip") {
    if (!writeAll(out, "<html>not a package</html>")) failWith("cannot write " + out);
    ExitProcess(0);
  }
  if (!writePackage(out, packageParts(ext, pdf))) failWith("cannot write " + out);
  say(STD_OUTPUT_HANDLE, "ok\r\n");
  return 0;
}
