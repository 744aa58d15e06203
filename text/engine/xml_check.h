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
#include <memory>
#include <string_view>

#include "core/base/error.h"

Status checkXMLWellFormed(std::string_view doc);

// The same check for a document that arrives in pieces: add() each piece in order, then
// finish() gives what checkXMLWellFormed gives for the whole. Only the bytes of the construct
// being read are kept (a long one is read again when twice as many bytes have come).
class XMLWellFormedCheck {
 public:
  XMLWellFormedCheck();
  ~XMLWellFormedCheck();
  XMLWellFormedCheck(const XMLWellFormedCheck&) = delete;
  XMLWellFormedCheck& operator=(const XMLWellFormedCheck&) = delete;

  void add(std::string_view piece);
  Status finish();
  // A fault is already known: finish() will refuse the document.
  bool refused() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
