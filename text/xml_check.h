#pragma once
// Well-formedness of one XML document (an Office part), checked before it is rewritten, so that a
// damaged part is refused rather than rewritten into something worse.
//
// Checked: valid UTF-8 (an optional byte-order mark), allowed characters, exactly one root
// element, matching start and end tags, quoted attribute values without "<", references that
// are predefined entities or numeric references of allowed characters, comments, CDATA sections
// and processing instructions closed. Not checked: duplicate attributes, namespaces. A document
// type declaration is refused (Office parts never have one, and its entities are not expanded).
// The error names the byte offset where the document stops being well-formed.
#include <string_view>

#include "core/error.h"

Status checkXMLWellFormed(std::string_view doc);
