#pragma once
// The bound content controls of a Word part (w:sdt with a w:dataBinding), read piece by piece:
// each control's store item, path and prefix mappings, and its text.
//
// A control's text is that of its content's text elements in document order: a tab in a run
// gives "\t", a break or a carriage return in a run "\n", and so does every paragraph that ends
// between two texts; equations and the tab stops of a paragraph's properties give nothing. A text
// element that cannot be read gives a character no bound value holds. Controls nested in one
// another each take the text of their own content, shared in one buffer. Only the bytes from the
// construct being read on are kept; a control whose text passes 64 KiB is left out. Tags cut
// between two pieces are read once the rest has come; a part that ends inside a control gives
// the controls that were closed.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  void add(std::string_view piece);
  std::vector<BoundControl> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
