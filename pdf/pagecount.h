#pragma once
// A PDF's page count before any service has seen the file: a text heuristic over the raw
// bytes, no parsing of the PDF structure.
//
// The count is the larger of the number of page objects ("/Type /Page") and the largest page
// tree count ("/Count n", n below 100000), and at least 1. Both patterns also run over the
// inflated content of every FlateDecode object stream ("/Type /ObjStm"), where PDFs written
// since version 1.5 keep their page objects; a stream that does not inflate adds nothing.
//
// A PDF saved again in place (an annotation added, a form filled, a signature) appends each
// changed object under its old number. A match inside an object's definition ("n g obj" up to
// "endobj" or the next definition; in an object stream, from the object's offset on) counts
// for that object number only, by its definition that comes last in the file, an object
// stream's objects standing at the stream's place: a page saved ten times is one page, and a
// page tree's count is the one it was saved with last. Matches outside any definition, and in
// an object stream without a readable header, count each.
//
// The scan is linear in the file: each byte is looked at a bounded number of times and
// inflated at most once. A file that holds more page objects than maxPDFPageCount at any point
// of the scan is refused: no page tree count that large is believed either, and every page
// becomes an entry of the merge list. So the object numbers remembered for their pages stay
// within that limit; those remembered for a count only stop at as many, and past that every
// count seen is believed.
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
