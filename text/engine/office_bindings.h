#pragma once
// Content controls of a Word document bound to data of their own (w:dataBinding): the document's
// properties (its core or extended properties part) or a custom XML item. Word shows the bound
// value, not the control's text, so a control whose text was converted has its bound value
// follow it.
//
// The rule: when the element that a control's binding names holds exactly the control's text
// before conversion, and nothing but text, that text becomes the control's text after conversion;
// nothing else in the bound part changes. Two controls bound to one element that would give it
// different texts leave it as it is. A binding is followed when its store item is the core or the
// extended properties or a custom XML item (named by its item properties part) and its path is a
// chain of steps "/prefix:name[n]" (prefixes from its prefix mappings; "[n]" may be left out for
// the first); other bindings are left as they are.
//
// The controls and their texts are read by BoundControlScan (office_bindings_scan.h).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/engine/office_bindings_scan.h"
#include "text/engine/office_package.h"

// The parts that hold the package's store items, by ID in upper case.
std::map<std::string, std::string> boundStoreParts(const PackageView& package);

struct BoundChange {
  BoundControl Before;  // the control as it was
  BoundText After;      // its text after conversion
};

// The well-formed bound part with the changes made that apply (see above); nullopt when none
// applies. The part is read once, whatever the number of changes; the checkpoint runs as it is
// read, and its error is the only one.
Result<std::optional<std::string>> followBoundControls(std::string_view part, const std::vector<BoundChange>& changes,
                                                       const Checkpoint& checkpoint);
