#pragma once
// A page's size in PDF points, read straight from the file's bytes: the n-th /MediaBox entry
// in file order stands for page n (the page tree is not walked). Never fails: 595 x 842 stands
// in for anything it cannot read. Reads the whole file on every call; any thread.
#include <string>
#include <string_view>

struct PDFPageSize {
  double Width{595};
  double Height{842};
};

PDFPageSize estimatePDFPageDimensions(const std::string& path, int page);
// The same rules over bytes already read.
PDFPageSize pdfPageDimensionsIn(std::string_view bytes, int page);
