#pragma once
// The PDF inside a ZIP reply: entries in archive order, the first whose name ends ".pdf"
// (any case), that reads without error within the limits and whose bytes begin "%PDF-" (after
// white space), so that an error page stored under a PDF's name is no result.
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/zip.h"  // ZipEntryReader, for the pictures of a reply too

// The PDF's bytes; empty when the archive holds none; an error when it does not open or an
// entry is over a limit.
Result<std::string> firstPDFInZip(std::string_view archive, size_t entryLimit);
