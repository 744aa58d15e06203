/*
 * Turns the embedded files into Windows handles by writing each to a file under a "Dokvela" folder
 * in the user's temp directory and letting Windows load it from there. Icons are written as they
 * are and loaded at their table size. Pictures are decoded, optionally laid over a background,
 * scaled and saved as 24-bit BMPs under "assets". loadEmbeddedAssets fills the global handles in
 * table order, then the two pictures, then gives the application icons a fallback.
 */
#include "core/shared/assets_win.h"

#include <optional>
#include <string>

#include "core/shared/assets.h"
#include "core/base/embedded.h"
#include "core/base/fs.h"
#include "core/base/image_decode.h"
#include "core/base/picture.h"
#include "core/base/picture_win.h"
#include "core/base/utf_win.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"

namespace {
std::string tempFolder(std::string_view sub) {
  std::string dir = userTempDir();
  // A separator is added only if missing; an empty temp path leaves "Dokvela" relative.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  dir += "Dokvela";
  // The result is not checked, so an existing folder is not an error. The subfolder itself is
  // created by the caller.
  CreateDirectoryW(wideText(dir).c_str(), nullptr);
  if (!sub.empty()) {
    dir += '\\';
    dir += sub;
  }
  return dir;
}

HBITMAP rasterToBitmap(std::string_view name, std::span<const unsigned char> data, int width,
                       std::optional<Color> bg) {
  if (data.empty()) return nullptr;
  auto picture = decodeImage(data);
  if (!picture) return nullptr;
  // Compositing happens before scaling and writing, so every pixel is opaque when the 24-bit BMP
  // is written.
  if (bg) compositeOverBackground(*picture, *bg);
  // A width of zero or less keeps the decoded size.
  Picture shown = width > 0 ? scaleImageNearest(*picture, width) : std::move(*picture);
  const std::string folder = tempFolder("assets");
  // Each failed step returns nullptr rather than a partial bitmap.
  if (!CreateDirectoryW(wideText(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  // For example "telegram_logo.png" is saved as "...\Dokvela\assets\telegram_logo.bmp".
  const std::string path = folder + "\\" + bmpFileName(name);
  if (!writeBMP24(path, shown)) return nullptr;
  return loadBMPBitmap(path);
}
}  // namespace

HICON loadEmbeddedIconBytes(std::string_view name, std::span<const unsigned char> data, int size) {
  const std::string path = tempFolder("") + "\\" + std::string(name);
  (void)writeFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  // With LR_LOADFROMFILE and size × size, the image of that size is taken from the .ico. Any
  // failure, including a failed write, appears as a null handle.
  return static_cast<HICON>(
      LoadImageW(nullptr, wideText(path).c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
}

HBITMAP loadEmbeddedRasterBitmap(std::string_view name, std::span<const unsigned char> data, int width) {
  return rasterToBitmap(name, data, width, std::nullopt);
}

HBITMAP loadEmbeddedRasterBitmapWithBG(std::string_view name, std::span<const unsigned char> data, int width,
                                       Color bg) {
  return rasterToBitmap(name, data, width, bg);
}

void loadEmbeddedAssets() {
  // Must list the globals in the same order as embeddedIconFiles(); any mismatch puts icons into
  // the wrong handles.
  HICON* const slots[embeddedIconCount] = {
      &iconAppBig,       &iconAppSmall,      &iconTXT,           &iconXLSX,           &iconTranslate,
      &iconPPTX,         &iconWord,          &iconPDF,           &iconMenuHome,       &iconMenuSettings,
      &iconMenuVideo,    &iconMenuHelp,      &iconMenuAbout,     &iconDirLatToCyr,    &iconDirCyrToLat,
      &iconFileType,     &iconFileSelect,    &iconProcessLoader, &iconProcessResult,  &iconPDFImages,
      &iconPDFOffice,    &iconPDFMerge,      &iconPDFCompress,   &iconPDFConvert,     &iconPDFEdit,
      &iconImagesToPDFSection, &iconImageSelect, &iconPDFProcess, &iconPDFStepUpload, &iconPDFStepResult,
      &iconAppLogo,
  };
  const auto& files = embeddedIconFiles();
  for (int i = 0; i < embeddedIconCount; ++i) {
    const auto& f = files[size_t(i)];
    *slots[i] = loadEmbeddedIconBytes(f.name, embeddedFile(f.name), f.size);
  }
  videoProfileBitmap =
      loadEmbeddedRasterBitmap(videoProfileFile, embeddedFile(videoProfileFile), videoProfileMaxWidth);
  telegramLogoBitmap = loadEmbeddedRasterBitmapWithBG(telegramLogoFile, embeddedFile(telegramLogoFile),
                                                      telegramLogoMaxWidth, telegramLogoBackground);
  // Falls back to the stock application icon first, so the small icon below can reuse a big icon
  // that is never null.
  if (!iconAppBig) iconAppBig = LoadIconW(nullptr, IDI_APPLICATION);
  if (!iconAppSmall) iconAppSmall = iconAppBig;
}
