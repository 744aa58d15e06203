#pragma once
// The editor's page pictures as handles the caches keep: on Windows a bitmap (HBITMAP) loaded
// from the BMP file by LoadImageW as a DIB section; natively the BMP's bytes, so that the
// analysis behaves the same in the native tests. 0 (nullptr) is no picture.
#include <string>

using EditorBitmap = void*;

struct EditorBitmapInfo {
  int width{0};
  int height{0};
  size_t bytes{0};  // memory of its pixels
};

// Loads the BMP file; nullptr when it is missing or no BMP.
EditorBitmap loadEditorPageBitmap(const std::string& path);
// Frees the picture; nothing for nullptr.
void releaseEditorPageBitmap(EditorBitmap bitmap);
// Its size and the memory of its pixels; zeros for nullptr.
EditorBitmapInfo editorBitmapInfo(EditorBitmap bitmap);
