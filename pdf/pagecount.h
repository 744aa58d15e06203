#pragma once
// A PDF's page count before any service has seen the file: a text heuristic over the raw
// bytes, no parsing of the PDF structure.
//
// The count is the larger of the number of page objects ("/Type /Page") and the largest page
// tree count ("/Count n", n below 100000), and at least 1. Both patterns also run over the
// inflated content of every FlateDecode object stream ("/Type /ObjStm"), where PDFs written
// since version 1.5 keep their page objects; a stream that does not inflate adds nothing.
#include <cstdint>
#include <string_view>

#include <re2/re2.h>

#include "core/base/error.h"

// The two patterns, compiled once (on first use; start-up calls them to compile them early).
// Both match bytes, not UTF-8 text.
const RE2& pdfPagePattern();
const RE2& pdfCountPattern();

// Reads the whole file at path. A read error comes back unchanged; a file without "%PDF-"
// inside its first 1024 bytes fails with "PDF sarlavhasi topilmadi".
Result<int64_t> estimatePDFPageCount(std::string_view path);

// The same estimate over bytes already in memory.
Result<int64_t> estimatePDFPageCountOf(std::string_view bytes);
