#pragma once
// The PDF inside a ZIP reply: entries in archive order, the first whose name ends ".pdf"
// (any case), that reads without error within the entry limit and looks like a PDF.
#include <string>
#include <string_view>

#include "core/base/error.h"

// The PDF's bytes; empty when the archive holds none; an error when it does not open.
Result<std::string> firstPDFInZip(std::string_view archive, size_t entryLimit);
