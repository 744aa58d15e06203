#pragma once
// Rewriting a ZIP package (DOCX, XLSX, PPTX) in memory, entry by entry, in the archive's order.
//
// The package is read as the programs that write it read it: the central directory names the
// entries and where they lie, and a local header that says otherwise (another time, a padding
// extra field, sizes left in a header whose data descriptor follows) is no fault. Bytes that do
// not open as an archive, or an archive with two entries of one name, are an error worded with
// `Unreadable` ("<Unreadable>: <libzip's words>"). Every entry is read to its end and counted on
// the bytes actually read: an entry over EntryLimit, a running total over TotalLimit, or an entry
// whose content is longer or shorter than its header says is an error (a ZIP bomb or a damaged
// package), never a silently cut part; the reader also checks each entry's CRC. Entries that
// `Selects` picks go through `Convert`, which reads the content in pieces as it converts it (no
// copy of a whole part is held) and says whether the new content differs; when it does, the
// entry gets it under its old header (name, comment, compression method, time, attributes, extra
// data). Every other entry, and a selected one whose content comes back the same, is copied as it
// was stored, without recompressing. An error of reading wins over one of `Convert` (the rest of
// an entry is read even when `Convert` stops early). `Required` names entries the package must
// have; `Prepare` then looks at the package before any entry is rewritten (its error ends the
// rewrite; what it reads counts against TotalLimit as the rewrite does, and the declared sizes are
// checked before it). Entries that `Later` names are read and converted after all the others (their
// content may follow what the others became); the limits count every entry in the archive's
// order. Entries whose stored data overlap are refused (`Unreadable`). The checkpoint runs before
// every entry, after every MiB read and before the archive is finished; its error ends the rewrite. Any failure returns an error and no bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

struct zip;

// A cancellation checkpoint: returns an error once the job must stop.
using Checkpoint = std::function<Status()>;
// What the checkpoint gives; success when there is none.
inline Status passCheckpoint(const Checkpoint& checkpoint) { return checkpoint ? checkpoint() : Status{}; }

// Gives the content of one selected entry piece by piece, in order; an empty piece at its end.
using PartReader = std::function<Result<std::string_view>()>;

// Receives one converted entry piece by piece: out(piece) gives the next bytes; out.Same(n) says
// that the next n bytes are the entry's own at the same offset, which the converter need not hand
// over: they are read again from the package only if the entry is replaced (a converter that has
// changed nothing yet costs no compression when nothing changes at all).
struct PartSink {
  std::function<void(std::string_view)> Put;
  std::function<void(uint64_t)> Same;
  void operator()(std::string_view piece) const { Put(piece); }
};

// The package as it is, before the rewrite: its entries' names in the archive's order, and the
// content of an entry by name. Every byte read counts against totalLimit, and check runs after
// every MiB read; a read past the total or stopped by check gives false, and stopped() the error.
class PackageView {
 public:
  PackageView(struct zip* archive, uint64_t entryLimit, uint64_t totalLimit = UINT64_MAX, Checkpoint check = {});
  const std::vector<std::string>& names() const { return names_; }
  bool has(std::string_view name) const;
  // Gives the entry's content to take piece by piece, in order, until take returns false or the
  // content ends. False when there is no such entry or it cannot be read (a read error, a bad
  // CRC, another length than declared, a declared size over the entry limit).
  bool read(std::string_view name, const std::function<bool(std::string_view)>& take) const;
  // The entry's whole content; nullopt where read gives false.
  std::optional<std::string> readAll(std::string_view name) const;
  // Why a read gave false, when it was the total or the checkpoint.
  Status stopped() const { return stop_ ? Status(std::unexpected(*stop_)) : Status{}; }

 private:
  struct zip* za_;
  uint64_t entryLimit_, totalLimit_;
  Checkpoint check_;
  std::vector<std::string> names_;
  mutable uint64_t used_{0};
  mutable std::optional<Error> stop_;
};

// The entry's whole content when it is well-formed XML; nullopt otherwise (and where readAll
// gives nullopt).
std::optional<std::string> readXMLPart(const PackageView& package, std::string_view name);

struct PackageRewrite {
  std::function<bool(std::string_view name)> Selects;
  // Returns whether what went to `out` differs from the entry's content.
  std::function<Result<bool>(std::string_view name, const PartReader& in, const PartSink& out)> Convert;
  std::vector<std::string> Required;
  std::function<Status(const PackageView&)> Prepare;
  std::function<bool(std::string_view name)> Later;
  Checkpoint Check;
  std::string Unreadable{"Fayl Office fayli emas yoki buzilgan"};
  uint64_t EntryLimit{104'857'600};
  uint64_t TotalLimit{314'572'800};
};

// Takes the package bytes by value: they are released before the result is copied out.
Result<std::string> rewritePackage(std::string package, const PackageRewrite& how);
