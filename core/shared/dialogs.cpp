#include "core/shared/dialogs.h"

#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/base/utf.h"
#include "core/shared/wording.h"

DialogSeam& dialogSeam() {
  static DialogSeam seam;
  return seam;
}

ScopedDialogSeam::ScopedDialogSeam(DialogSeam seam) : saved_(std::move(dialogSeam())) {
  dialogSeam() = std::move(seam);
}
ScopedDialogSeam::~ScopedDialogSeam() { dialogSeam() = std::move(saved_); }

namespace {
bool isBlank(std::string_view s) { return asciiTrim(s).empty(); }

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::string rememberedFolder() { return appSettings.RememberLastFolder ? appSettings.LastFolder : std::string(); }

constexpr unsigned openFlags = ofnExplorer | ofnFileMustExist | ofnPathMustExist | ofnHideReadOnly;

std::string runSingle(FileDialogRequest req) {
  auto& show = dialogSeam().fileDialog;
  if (!show) return "";
  FileDialogReply reply = show(req);
  return reply.ok ? bufferText(reply.buffer) : "";
}

std::vector<std::string> runMulti(std::string_view which, std::string_view title) {
  FileDialogRequest req = multiOpenRequest(which, title);
  req.initialFolder = initialFolder(rememberedFolder(), false, "");
  auto& show = dialogSeam().fileDialog;
  if (!show) return {};
  FileDialogReply reply = show(req);
  if (!reply.ok) return {};
  return parseMultiSelection(reply.buffer);
}

const FilterPairs& saveFilter(std::string_view ext) {
  static const FilterPairs txt{{"Matn fayli (*.txt)", "*.txt"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs zip{{"ZIP arxiv (*.zip)", "*.zip"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs jpg{{"JPG rasm (*.jpg;*.jpeg)", "*.jpg;*.jpeg"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs pdf{{"PDF hujjati (*.pdf)", "*.pdf"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs docx{{"Word hujjati (*.docx)", "*.docx"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs xlsx{{"Excel kitobi (*.xlsx)", "*.xlsx"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs pptx{{"PowerPoint taqdimoti (*.pptx)", "*.pptx"}, {"Barcha fayllar (*.*)", "*.*"}};
  static const FilterPairs all{{"Barcha fayllar (*.*)", "*.*"}};
  if (ext == "txt") return txt;
  if (ext == "zip") return zip;
  if (ext == "jpg" || ext == "jpeg") return jpg;
  if (ext == "pdf") return pdf;
  if (ext == "docx") return docx;
  if (ext == "xlsx") return xlsx;
  if (ext == "pptx") return pptx;
  return all;
}
}  // namespace

std::u16string dialogFilter(const FilterPairs& pairs) {
  std::u16string out;
  for (const auto& [description, patterns] : pairs) {
    out += toUTF16(description);
    out += u'\0';
    out += toUTF16(patterns);
    out += u'\0';
  }
  out += u'\0';
  return out;
}

FileDialogRequest chooseFileRequest(std::string_view kind) {
  FileDialogRequest req;
  req.bufferUnits = 4096;
  req.flags = openFlags;
  if (kind == "txt") {
    req.title = "TXT faylini tanlang";
    req.filter = dialogFilter({{"Matn fayli (*.txt)", "*.txt"}, {"Barcha fayllar (*.*)", "*.*"}});
  } else if (kind == "docx") {
    req.title = "Word hujjatini tanlang";
    req.filter = dialogFilter({{"Word hujjati (*.docx)", "*.docx"}, {"Barcha fayllar (*.*)", "*.*"}});
  } else if (kind == "pptx") {
    req.title = "PowerPoint taqdimotini tanlang";
    req.filter = dialogFilter({{"PowerPoint taqdimoti (*.pptx)", "*.pptx"}, {"Barcha fayllar (*.*)", "*.*"}});
  } else if (kind == "xlsx") {
    req.title = "Excel faylini tanlang";
    req.filter = dialogFilter({{"Excel kitobi (*.xlsx)", "*.xlsx"}, {"Barcha fayllar (*.*)", "*.*"}});
  } else {
    req.title = "Tarjima qilinadigan faylni tanlang";
    req.filter = dialogFilter({{"Word, Excel, PowerPoint va TXT", "*.docx;*.xlsx;*.pptx;*.txt"},
                               {"Word (*.docx)", "*.docx"},
                               {"Excel (*.xlsx)", "*.xlsx"},
                               {"PowerPoint (*.pptx)", "*.pptx"},
                               {"Matn (*.txt)", "*.txt"},
                               {"Barcha fayllar (*.*)", "*.*"}});
  }
  return req;
}

FileDialogRequest multiOpenRequest(std::string_view which, std::string_view title) {
  FileDialogRequest req;
  req.bufferUnits = 65536;
  req.flags = openFlags | ofnAllowMultiSelect;
  static const FilterPairs pdfs{{"PDF hujjatlari", "*.pdf"}, {"Barcha fayllar (*.*)", "*.*"}};
  if (which == "images") {
    req.title = "PDF qilish uchun rasm fayllarini tanlang";
    req.filter = dialogFilter({{"Rasm fayllari", "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp;*.tif;*.tiff"},
                               {"PNG (*.png)", "*.png"},
                               {"JPG/JPEG (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
                               {"Barcha fayllar (*.*)", "*.*"}});
  } else if (which == "office") {
    req.title = "PDF qilish uchun Word, Excel yoki PowerPoint fayllarini tanlang";
    req.filter = dialogFilter({{"Office fayllari", "*.docx;*.xlsx;*.pptx"},
                               {"Word (*.docx)", "*.docx"},
                               {"Excel (*.xlsx)", "*.xlsx"},
                               {"PowerPoint (*.pptx)", "*.pptx"},
                               {"Barcha fayllar (*.*)", "*.*"}});
  } else if (which == "pdf") {
    req.title = "Birlashtirish yoki sahifa qo‘shish uchun PDF fayllarini tanlang";
    req.filter = dialogFilter(pdfs);
  } else {
    req.title = isBlank(title) ? std::string("PDF fayllarini tanlang") : std::string(title);
    req.filter = dialogFilter(pdfs);
  }
  return req;
}

std::string saveExtension(std::string_view name) {
  std::string ext = lowerExtension(name);
  return ext.empty() ? ext : ext.substr(1);
}

FileDialogRequest saveRequest(std::string_view name) {
  FileDialogRequest req;
  req.save = true;
  req.bufferUnits = 4096;
  req.title = "Tayyor faylni qayerga saqlash kerak?";
  req.flags = ofnExplorer | ofnPathMustExist | ofnOverwritePrompt;
  std::u16string n = toUTF16(name);
  // note: the buffer must keep one unit for its terminating NUL.
  if (n.size() > req.bufferUnits - 1) {
    n.resize(req.bufferUnits - 1);
    if (!n.empty() && n.back() >= 0xD800 && n.back() <= 0xDBFF) n.pop_back();
  }
  req.fileName = std::move(n);
  std::string ext = saveExtension(name);
  req.filter = dialogFilter(saveFilter(ext));
  req.defaultExt = ext;
  return req;
}

std::string initialFolder(std::string_view remembered, bool forSave, std::string_view sourcePath) {
  if (!isBlank(remembered)) return std::string(remembered);
  if (!forSave) return "";
  return pathFolder(sourcePath);
}

std::string bufferText(std::u16string_view buffer) {
  size_t end = buffer.find(u'\0');
  return fromUTF16(buffer.substr(0, end));
}

std::vector<std::string> parseMultiSelection(std::u16string_view buffer) {
  std::vector<std::u16string_view> parts;
  size_t at = 0;
  while (at < buffer.size()) {
    size_t end = buffer.find(u'\0', at);
    if (end == std::u16string_view::npos) end = buffer.size();
    if (end == at) break;
    parts.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  if (parts.empty()) return {};
  if (parts.size() == 1) return {fromUTF16(parts[0])};
  std::u16string folder(parts[0]);
  if (!isSeparator(folder.back())) folder += u'\\';
  std::vector<std::string> paths;
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(fromUTF16(folder + std::u16string(parts[i])));
  return paths;
}

void messageBox(std::string_view caption, std::string_view text, unsigned flags) {
  std::string shown(text);
  if (flags & mbIconError) shown = safeSystemError(shown);
  if (auto& show = dialogSeam().messageBox) show({std::string(caption), shown, flags | mbTopmost});
}

void showError(const Error& e) {
  if (auto& show = dialogSeam().messageBox) show({std::string(dialogCaption), errorBoxText(e), mbIconError | mbTopmost});
}

void showError(std::string_view heading, const Error& e) { showError(headedError(heading, "\n", e)); }

bool confirm(std::string_view question) {
  auto& show = dialogSeam().messageBox;
  return show && show({std::string(dialogCaption), std::string(question), mbYesNoQuestion}) == answerYes;
}

std::string chooseFile(std::string_view kind) {
  FileDialogRequest req = chooseFileRequest(kind);
  req.initialFolder = initialFolder(rememberedFolder(), false, "");
  return runSingle(std::move(req));
}

std::vector<std::string> chooseImagesMulti() { return runMulti("images", ""); }
std::vector<std::string> chooseOfficeFilesMulti() { return runMulti("office", ""); }
std::vector<std::string> choosePDFFilesMulti() { return runMulti("pdf", ""); }
std::vector<std::string> choosePDFUtilityFilesMulti(std::string_view title) { return runMulti("utility", title); }

std::string chooseSavePath(std::string_view suggestedName, std::string_view sourcePath) {
  FileDialogRequest req = saveRequest(brandedDownloadName(suggestedName));
  req.initialFolder = initialFolder(rememberedFolder(), true, sourcePath);
  return runSingle(std::move(req));
}

PromptResult promptEditorFields(const std::string& title, const std::vector<std::string>& labels,
                                const std::vector<std::string>& values) {
  if (labels.empty()) return {};
  auto& show = dialogSeam().prompt;
  if (!show) return {};
  return show({title, labels, values});
}

void showProRescueNotice() {
  if (std::string text = takeProRescueNotice(); !text.empty()) messageBox(dialogCaption, text, mbIconInformation);
}

