#include "core/shared/results.h"

#include <filesystem>

#include "core/base/fs.h"
#include "core/shared/history.h"
#include "core/base/json_decode.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"

ResultHooks& resultHooks() {
  static ResultHooks hooks;
  return hooks;
}

namespace {

bool forbiddenInName(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
         c == '<' || c == '>' || c == '|';
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (also with superscript digits), with any extension.
bool reservedDeviceName(std::string_view name) {
  auto dot = name.find('.');
  std::string_view head = name.substr(0, dot);
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  for (std::string_view n : {"CON", "PRN", "AUX", "NUL"})
    if (asciiEqualFold(head, n)) return true;
  if (head.size() < 4) return false;
  std::string_view root = head.substr(0, 3), digit = head.substr(3);
  if (!asciiEqualFold(root, "COM") && !asciiEqualFold(root, "LPT")) return false;
  if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
  return digit == "¹" || digit == "²" || digit == "³";
}

}  // namespace

std::string safeFileName(std::string_view name, std::string_view fallback) {
  std::string out;
  out.reserve(name.size());
  for (char c : name)
    if (!forbiddenInName(static_cast<unsigned char>(c))) out += c;
  // Windows drops trailing dots and blanks, so a name ending in them is not the name saved.
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  if (out.empty()) return fallback.empty() ? std::string() : safeFileName(fallback, {});
  if (reservedDeviceName(out)) out.insert(0, "_");
  return out;
}

std::string brandedDownloadName(std::string_view name) {
  std::string base = safeFileName(pathBaseName(trimSpace(name)));
  auto [stem, ext] = splitExtension(base);
  if (stem.find(downloadSuffix) != std::string::npos) return base;
  return stem + std::string(downloadSuffix) + ext;
}

Result<std::string> uniquePath(std::string_view path) {
  auto isFree = [](std::string_view p) {
    std::error_code ec;
    return std::filesystem::symlink_status(toPath(p), ec).type() == std::filesystem::file_type::not_found;
  };
  if (isFree(path)) return std::string(path);
  auto [stem, ext] = splitExtension(path);
  for (int n = 1; n <= 999; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (isFree(candidate)) return candidate;
  }
  return fail("Saqlash uchun bo‘sh fayl nomi topilmadi: " + std::string(path));
}

std::string folderNotWritableText(std::string_view name) {
  return "Bu papkaga yozib bo‘lmaydi. “" + std::string(name) + "” faylini boshqa papkaga saqlang.";
}

Error saveError(std::string_view path, const Error& e) {
  // The system's words, naming the user's file rather than the temporary one beside it.
  std::string detail = safeSystemError(e.message(), {});
  // A folder that takes no new entry (one the user may not write) is what the user can mend by
  // choosing another; a new folder is made and removed, so that no file is ever touched.
  std::error_code ec;
  const auto probe = toPath(tempNameBeside(path));
  const bool made = std::filesystem::create_directory(probe, ec);
  const bool unwritable = !made && ec;
  if (made) std::filesystem::remove(probe, ec);
  std::string text = unwritable ? withTechnicalDetail(folderNotWritableText(pathBaseName(path)), detail) : detail;
  return Error{std::move(text), e.Kind, e.RetryAfter, std::make_shared<const Error>(e)};
}

std::string defaultResultAction(bool pdfPageShown, PDFTool tool) {
  return pdfPageShown ? "PDF: " + std::string(codeOf(tool)) : "Transliteratsiya";
}

Status writeUserResult(std::string_view path, std::string_view content, std::optional<std::string_view> action) {
  std::string what = action && !action->empty() ? std::string(*action) : defaultResultAction(currentPage == Page::PDF, pdfTool);
  // Written beside the target and moved over it once complete: a failed or interrupted save
  // leaves an existing file as it was.
  if (auto r = replaceFileAtomic(path, content, 0644); !r) return fail(saveError(path, r.error()));
  addHistory(path, what);
  return {};
}

std::vector<std::string> explorerSelectArgs(std::string_view path) { return {"/select,", std::string(path)}; }

void openInExplorer(std::string_view path) {
  if (auto& start = resultHooks().startExplorer) start(explorerSelectArgs(path));
}
