#pragma once
// Rewriting a ZIP package (DOCX, XLSX, PPTX) in memory, entry by entry, in the archive's order.
//
// Every entry is read whole and counted on the bytes actually read: an entry over EntryLimit, a
// running total over TotalLimit, or an entry whose content is longer or shorter than its header
// says is an error (a ZIP bomb or a damaged package), never a silently cut part; the reader also
// checks each entry's CRC. Entries that `Selects` picks go through `Convert`; when that gives
// other bytes the entry gets the new content under its old header (name, comment, compression
// method, time, attributes, extra data). Every other entry, and a selected one whose content
// comes back the same, is copied as it was stored, without recompressing. `Required` names
// entries the package must have. The checkpoint runs before every entry and before the archive
// is finished; its error ends the rewrite. Any failure returns an error and no bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

// A cancellation checkpoint: returns an error once the job must stop.
using Checkpoint = std::function<Status()>;

// Receives one converted entry piece by piece.
using PartSink = std::function<void(std::string_view)>;

struct PackageRewrite {
  std::function<bool(std::string_view name)> Selects;
  std::function<Status(std::string_view name, std::string_view content, const PartSink& out)> Convert;
  std::vector<std::string> Required;
  Checkpoint Check;
  uint64_t EntryLimit{104'857'600};
  uint64_t TotalLimit{314'572'800};
};

// Takes the package bytes by value: they are released before the result is copied out.
Result<std::string> rewritePackage(std::string package, const PackageRewrite& how);
