#pragma once
// A PDF's page count before any service has seen the file: a text heuristic over the raw
// bytes, no parsing of the PDF structure.
//
// The count is the larger of the number of page objects ("/Type /Page") and the largest page
// tree count ("/Count n", n below 100000), and at least 1. Both patterns also run over the
// inflated content of every FlateDecode object stream ("/Type /ObjStm"), where PDFs written
// since version 1.5 keep their page objects; a stream that does not inflate adds nothing.
//
// The scan is linear in the file: each byte is looked at a bounded number of times and
// inflated at most once. A file with more page objects than maxPDFPageCount is refused: no
// page tree count that large is believed either, and every page becomes an entry of the
// merge list.
#include <cstdint>
#include <string_view>

#include <re2/re2.h>

#include "core/base/error.h"

inline constexpr int64_t maxPDFPageCount = 99999;
inline constexpr std::string_view tooManyPDFPagesMessage =
    "Sahifalar soni juda ko‘p. Bitta PDF uchun 99999 tagacha sahifali fayl tanlang.";

// The two patterns whose matches are counted, compiled once (on first use; start-up calls
// them to compile them early). Both match bytes, not UTF-8 text. The estimate finds the same
// matches by hand, so that densely packed matches cost no more than any other bytes.
const RE2& pdfPagePattern();
const RE2& pdfCountPattern();

// Reads the whole file at path. A read error comes back unchanged; a file without "%PDF-"
// inside its first 1024 bytes fails with "PDF sarlavhasi topilmadi"; one with too many pages
// with tooManyPDFPagesMessage.
Result<int64_t> estimatePDFPageCount(std::string_view path);

// The same estimate over bytes already in memory.
Result<int64_t> estimatePDFPageCountOf(std::string_view bytes);
