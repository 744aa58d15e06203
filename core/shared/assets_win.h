#pragma once
// The embedded icons and the two raster pictures as Windows handles, loaded once at start-up
// and kept for the life of the process; a handle is 0 when its file could not be written,
// decoded or loaded, and painters then skip it or draw their fallback.
#include <windows.h>

#include <span>
#include <string_view>

#include "paint/kit/colors.h"

// In loading order (iconAppSmall, the second, is declared in paint/kit/kit_win.h).
inline HICON iconAppBig, iconTXT, iconXLSX, iconTranslate, iconPPTX, iconWord, iconPDF, iconMenuHome,
    iconMenuSettings, iconMenuVideo, iconMenuHelp, iconMenuAbout, iconDirLatToCyr, iconDirCyrToLat, iconFileType,
    iconFileSelect, iconProcessLoader, iconProcessResult, iconPDFImages, iconPDFOffice, iconPDFMerge,
    iconPDFCompress, iconPDFConvert, iconPDFEdit, iconImagesToPDFSection, iconImageSelect, iconPDFProcess,
    iconPDFStepUpload, iconPDFStepResult, iconAppLogo;
inline HBITMAP videoProfileBitmap = nullptr;
inline HBITMAP telegramLogoBitmap = nullptr;

// Writes data to name in the temporary "Dokvela" folder (failures ignored) and loads that
// file as a size × size icon; 0 on failure.
HICON loadEmbeddedIconBytes(std::string_view name, std::span<const unsigned char> data, int size);
// Decodes the JPEG or PNG, shrinks it to at most width pixels (width > 0), writes it as a BMP
// into the temporary "Dokvela\assets" folder and loads that; 0 on any failure.
HBITMAP loadEmbeddedRasterBitmap(std::string_view name, std::span<const unsigned char> data, int width);
// The same with every pixel composited over the solid colour bg first.
HBITMAP loadEmbeddedRasterBitmapWithBG(std::string_view name, std::span<const unsigned char> data, int width,
                                       Color bg);

// Start-up: the 31 icons in table order, then the two pictures; an application icon that
// failed becomes the system's (the small one the big one).
void loadEmbeddedAssets();
