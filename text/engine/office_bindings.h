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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/engine/office_package.h"

struct BoundControl {
  std::string StoreItem;  // the store item's ID in upper case, "{…}"
  std::string XPath;
  std::string PrefixMappings;
  // its text elements' texts; a tab in a run as "\t" (a paragraph's tab stops are none), a break
  // in a run and between paragraphs "\n"
  std::string Text;
};

// Reads a Word part piece by piece and gives the bound controls it holds, in document order
// (a control inside another after it). Only the bytes from the construct being read on are kept;
// a control's text is kept up to 64 KiB (a longer one is left out).
class BoundControlScan {
 public:
  BoundControlScan();
  ~BoundControlScan();
  BoundControlScan(const BoundControlScan&) = delete;
  BoundControlScan& operator=(const BoundControlScan&) = delete;

  void add(std::string_view piece);
  std::vector<BoundControl> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The parts that hold the package's store items, by ID in upper case.
std::map<std::string, std::string> boundStoreParts(const PackageView& package);

struct BoundChange {
  BoundControl Before;  // the control as it was
  std::string After;    // its text after conversion
};

// The bound part with the changes made that apply (see above); nullopt when none applies.
std::optional<std::string> followBoundControls(std::string_view part, const std::vector<BoundChange>& changes);
