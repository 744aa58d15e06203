#pragma once
// Local conversion of whole files (TXT, DOCX, XLSX, PPTX) with the engine, without network.
//
// smartFileChecked reads the file and returns the converted file's content; it writes nothing,
// and the file itself is never changed. A ".txt" file (in any letter case) keeps its encoding and
// everything the engine does not convert; any other file is taken as an Office package and
// rewritten part by part (see officePartRewritten), the column names of a workbook's tables
// with their header cells (office_tables.h) and the values bound to a document's content
// controls with their texts (office_bindings.h); every other entry is copied unchanged. The
// checkpoint runs before the file is read, before every entry of a package and before the result
// is returned; its error ends the conversion. Every failure is an error and no bytes: an
// unreadable file, an undecodable text, a compound file (a package protected by a password, or an
// old binary Office file: a sentence that says so), a file that is not a ZIP or is damaged ("Fayl
// DOCX emas yoki buzilgan: " and the ZIP reader's words, XLSX or PPTX after the file's extension), a part
// over the size limits, a DOCX, XLSX or PPTX without its content types or its main part (the one
// that the package's relationships name, whatever its name), or a rewritten part that is not
// well-formed XML.
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "text/engine/office_package.h"
#include "text/engine/smart.h"

Result<std::string> smartFileChecked(std::string_view path, Direction direction,
                                     const SmartOptions& options, const Checkpoint& checkpoint);

// Entries that are converted: names ending in ".xml" under "word/", "ppt/slides/",
// "ppt/notesSlides/" or "xl/worksheets/", and "xl/sharedStrings.xml" (compared exactly).
bool officePartRewritten(std::string_view name);
