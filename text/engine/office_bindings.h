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
#include <utility>
#include <vector>

#include "text/engine/office_package.h"

// A control's text, kept as pieces of one buffer that the controls of a part share: controls one
// inside another hold the same text without a copy each.
class BoundText {
 public:
  BoundText() = default;
  std::string str() const;
  size_t size() const;
  bool operator==(std::string_view s) const;
  bool operator==(const BoundText& other) const;
  // What tells texts apart without reading them: equal keys, equal texts.
  using Key = std::pair<const std::string*, std::vector<std::pair<size_t, size_t>>>;
  Key key() const { return {shared_.get(), pieces_}; }

 private:
  friend class BoundControlScan;
  BoundText(std::shared_ptr<const std::string> shared, std::vector<std::pair<size_t, size_t>> pieces)
      : shared_(std::move(shared)), pieces_(std::move(pieces)) {}
  std::shared_ptr<const std::string> shared_;
  std::vector<std::pair<size_t, size_t>> pieces_;  // offset and size; offset npos: a line break
};

struct BoundControl {
  std::string StoreItem;  // the store item's ID in upper case, "{…}"
  std::string XPath;
  std::string PrefixMappings;
  // its text elements' texts; a tab in a run as "\t" (a paragraph's tab stops are none), a break
  // in a run and between paragraphs "\n"
  BoundText Text;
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
  BoundText After;      // its text after conversion
};

// The well-formed bound part with the changes made that apply (see above); nullopt when none
// applies. The part is read once, whatever the number of changes; the checkpoint runs as it is
// read, and its error is the only one.
Result<std::optional<std::string>> followBoundControls(std::string_view part, const std::vector<BoundChange>& changes,
                                                       const Checkpoint& checkpoint);
