#include "text/engine/office_package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/zip.h"
#include "text/engine/xml_check.h"

namespace {

// The text of a libzip error, which is released then.
std::string takeMessage(zip_error_t& err) {
  std::string msg = zip_error_strerror(&err);
  zip_error_fini(&err);
  return msg;
}

// The archive's bytes as libzip sees them: read from the package where it lies, and the new
// archive written into a string of its own, so that neither is copied whole (libzip's buffer
// source would want to own the input and hand the result back in pieces).
struct ArchiveBytes {
  std::string_view In;
  std::string Out;
  size_t Reserve{0};  // for Out when the writing starts
  zip_uint64_t ReadAt{0}, WriteAt{0};
  zip_error_t Error{};
};

// A source's read: from bytes at a position, which it moves on.
zip_int64_t readFrom(std::string_view bytes, zip_uint64_t& at, void* data, zip_uint64_t len) {
  const size_t n = static_cast<size_t>(std::min<zip_uint64_t>(len, bytes.size() - at));
  std::memcpy(data, bytes.data() + at, n);
  at += n;
  return static_cast<zip_int64_t>(n);
}

// A source's seek of the position at within size bytes, as libzip's data asks for it.
zip_int64_t seekIn(zip_uint64_t& at, size_t size, void* data, zip_uint64_t len, zip_error_t* error) {
  const zip_int64_t to = zip_source_seek_compute_offset(at, size, data, len, error);
  if (to < 0) return -1;
  at = static_cast<zip_uint64_t>(to);
  return 0;
}

zip_int64_t writeAt(ArchiveBytes& a, const void* data, zip_uint64_t len) {
  const auto* bytes = static_cast<const char*>(data);
  const size_t over = static_cast<size_t>(std::min<zip_uint64_t>(len, a.Out.size() - a.WriteAt));
  std::memcpy(a.Out.data() + a.WriteAt, bytes, over);  // libzip goes back to finish headers
  a.Out.append(bytes + over, static_cast<size_t>(len) - over);
  a.WriteAt += len;
  return static_cast<zip_int64_t>(len);
}

zip_int64_t archiveCallback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto& a = *static_cast<ArchiveBytes*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: a.ReadAt = 0; return 0;
    case ZIP_SOURCE_READ: return readFrom(a.In, a.ReadAt, data, len);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE;
      st->size = a.In.size();
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: return seekIn(a.ReadAt, a.In.size(), data, len, &a.Error);
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(a.ReadAt);
    case ZIP_SOURCE_BEGIN_WRITE:
      a.Out.clear();
      a.Out.reserve(a.Reserve);
      a.WriteAt = 0;
      return 0;
    case ZIP_SOURCE_WRITE: return writeAt(a, data, len);
    case ZIP_SOURCE_SEEK_WRITE: return seekIn(a.WriteAt, a.Out.size(), data, len, &a.Error);
    case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(a.WriteAt);
    case ZIP_SOURCE_COMMIT_WRITE: return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE: a.Out = std::string(); return 0;
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&a.Error, data, len);
    case ZIP_SOURCE_FREE: return 0;  // the rewrite owns the bytes
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default: zip_error_set(&a.Error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// A converted entry, already in its final stored form, handed to libzip as a source whose stat
// names the compression method, so that libzip copies it without compressing it again.
struct PackedEntry {
  std::string Data;
  uint64_t Size{0};
  uint32_t CRC{0};
  uint16_t Method{ZIP_CM_STORE};
  time_t MTime{0};
  zip_uint64_t ReadAt{0};
  zip_error_t Error{};
};

zip_int64_t packedCallback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* p = static_cast<PackedEntry*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: p->ReadAt = 0; return 0;
    case ZIP_SOURCE_READ: return readFrom(p->Data, p->ReadAt, data, len);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
      st->size = p->Size;
      st->comp_size = p->Data.size();
      st->comp_method = p->Method;
      st->crc = p->CRC;
      st->mtime = p->MTime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&p->Error, data, len);
    case ZIP_SOURCE_FREE: delete p; return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&p->Error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// Packs converted bytes as they come (raw deflate, or as they are for a stored entry). Deflate
// gets its input in blocks of 256 KiB (fed paragraph by paragraph it runs several percent
// slower), and once an entry fills a block, on a thread of its own: the conversion goes on while
// the blocks before are compressed, so that a large part takes about as long as its compression.
class EntryPacker {
 public:
  explicit EntryPacker(bool deflate) : deflate_(deflate) {}
  ~EntryPacker() {
    stopWorker();
    if (started_) deflateEnd(&z_);
  }
  EntryPacker(const EntryPacker&) = delete;
  EntryPacker& operator=(const EntryPacker&) = delete;

  void add(std::string_view piece) {
    size_ += piece.size();
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(piece.data()), piece.size());
    if (!deflate_) {
      out_.append(piece);
      return;
    }
    if (pending_.empty()) pending_.reserve(deflateBlock);
    pending_.append(piece);
    if (pending_.size() >= deflateBlock) handOver();
  }

  Result<std::unique_ptr<PackedEntry>> finish() {
    if (deflate_) {
      stopWorker();  // every block handed over is compressed by then
      pump(pending_, Z_FINISH);
      pending_.clear();
    }
    if (!ok_) return fail("Office ichki faylini siqib bo‘lmadi");
    auto p = std::make_unique<PackedEntry>();
    p->Data = std::move(out_);
    p->Size = size_;
    p->CRC = static_cast<uint32_t>(crc_);
    p->Method = deflate_ ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    zip_error_init(&p->Error);
    return p;
  }

 private:
  static constexpr size_t deflateBlock = 1 << 18;
  // Waiting for the thread, at most: 2 MiB, so that the thread still has work while the
  // conversion is off its processor for a while on a busy machine (with two blocks it ran dry).
  static constexpr size_t queuedBlocks = 8;

  // Gives the full block to the thread (started with the first), waiting while it is behind.
  void handOver() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    room_.wait(lock, [&] { return queue_.size() < queuedBlocks; });
    queue_.push_back(std::move(pending_));
    pending_ = std::string();
    ready_.notify_one();
  }

  // The thread: compresses the blocks in order until it is stopped and none is left.
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [&] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      std::string block = std::move(queue_.front());
      queue_.pop_front();
      room_.notify_one();
      lock.unlock();
      pump(block, Z_NO_FLUSH);
      lock.lock();
    }
  }

  void stopWorker() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    worker_.join();
  }

  // The stream is made with the first bytes to compress: most selected entries come back
  // unchanged, and a stream's set-up (hundreds of KiB to allocate and clear) would be for nothing.
  void pump(std::string_view in, int flush) {
    if (!started_) {
      started_ = true;
      std::memset(&z_, 0, sizeof z_);
      ok_ = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    if (!ok_) return;
    char buf[1 << 16];
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z_.avail_in = static_cast<uInt>(in.size());
    do {
      z_.next_out = reinterpret_cast<Bytef*>(buf);
      z_.avail_out = sizeof buf;
      int rc = deflate(&z_, flush);
      if (rc == Z_STREAM_ERROR) { ok_ = false; return; }
      out_.append(buf, sizeof buf - z_.avail_out);
      if (rc == Z_STREAM_END) return;
    } while (z_.avail_in > 0 || z_.avail_out == 0 || flush == Z_FINISH);
  }

  bool deflate_;
  bool ok_{true};         // the stream, its output and ok_ belong to the thread while it runs
  bool started_{false};   // deflateInit2 was called
  z_stream z_{};
  std::string out_;
  uLong crc_{crc32_z(0, nullptr, 0)};
  uint64_t size_{0};
  std::string pending_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::string> queue_;
  bool stopping_{false};
  std::thread worker_;
};

// A libzip error of reading an entry, said in the program's words with libzip's after them.
std::string unreadableEntry(const char* name, const char* detail) {
  return std::string("Office ichki faylini o‘qib bo‘lmadi (") + name + "): " + detail;
}

// Reads one entry in pieces, counted: the content must be exactly as long as the header says
// (reading stops one byte past that). A read error, a bad CRC among them, ends the reading.
class EntryReader {
 public:
  EntryReader(zip_file_t* zf, const zip_stat_t& st, const Checkpoint* check = nullptr)
      : zf_(zf, zip_fclose), st_(st), check_(check) {}

  // The next piece; empty at the end of the entry.
  Result<std::string_view> next() {
    if (stop_) return fail(*stop_);
    if (!error_.empty()) return fail(error_);
    if (done_) return std::string_view();
    if (check_ && *check_ && got_ >= checkAt_) {  // a long entry stops when asked
      checkAt_ = got_ + checkEvery;
      if (Status s = (*check_)(); !s) {
        stop_ = s.error();
        return fail(*stop_);
      }
    }
    zip_uint64_t want = std::min<zip_uint64_t>(sizeof buf_, st_.size + 1 - got_);
    zip_int64_t n = zip_fread(zf_.get(), buf_, want);
    if (n < 0) error_ = unreadableEntry(st_.name, zip_file_strerror(zf_.get()));
    if (n > 0) got_ += static_cast<zip_uint64_t>(n);
    if (n == 0 || got_ > st_.size) {
      done_ = true;
      if (got_ != st_.size) error_ = std::string("Office ichki fayli buzilgan: ") + st_.name;
    }
    if (!error_.empty()) return fail(error_);
    return std::string_view(buf_, done_ ? 0 : static_cast<size_t>(n));
  }

  // Reads what is left; its error, or the one met before.
  Status drain() {
    for (Result<std::string_view> piece = next(); piece; piece = next()) {
      if (piece->empty()) return {};
    }
    if (stop_) return fail(*stop_);
    return fail(error_);
  }

  // The checkpoint's error, when it stopped the reading.
  const std::optional<Error>& checkError() const { return stop_; }

 private:
  static constexpr zip_uint64_t checkEvery = 1 << 20;
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> zf_;
  const zip_stat_t& st_;
  const Checkpoint* check_;
  std::optional<Error> stop_;
  zip_uint64_t got_{0}, checkAt_{checkEvery};
  bool done_{false};
  std::string error_;
  char buf_[1 << 16];
};

// The entry's own bytes, read once more from its start as far as they are wanted, for the
// stretches that a conversion gave as unchanged (PartSink::Same). Stretches come in order.
class EntryCopy {
 public:
  EntryCopy(zip_t* za, zip_uint64_t index, const char* name) : za_(za), index_(index), name_(name) {}

  // Packs the bytes [at, at + n).
  Status copy(uint64_t at, uint64_t n, EntryPacker& packer) {
    if (!zf_) zf_.reset(zip_fopen_index(za_, index_, 0));
    if (!zf_) return fail(unreadableEntry(name_, zip_error_strerror(zip_get_error(za_))));
    char buf[1 << 16];
    while (pos_ < at + n) {
      const zip_int64_t got = zip_fread(zf_.get(), buf, std::min<uint64_t>(sizeof buf, at + n - pos_));
      if (got <= 0) return fail(std::string("Office ichki fayli buzilgan: ") + name_);
      const uint64_t skip = pos_ < at ? std::min<uint64_t>(static_cast<uint64_t>(got), at - pos_) : 0;
      packer.add(std::string_view(buf + skip, static_cast<size_t>(static_cast<uint64_t>(got) - skip)));
      pos_ += static_cast<uint64_t>(got);
    }
    return {};
  }

 private:
  zip_t* za_;
  zip_uint64_t index_;
  const char* name_;
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> zf_{nullptr, zip_fclose};
  uint64_t pos_{0};
};

Status replaceEntry(zip_t* za, zip_uint64_t index, std::unique_ptr<PackedEntry> packed) {
  uint16_t method = packed->Method;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_function_create(packedCallback, packed.get(), &err);
  if (!src) return fail(takeMessage(err));
  packed.release();  // the source owns it now
  if (zip_file_replace(za, index, src, 0) < 0) {
    zip_source_free(src);
    return fail(zip_error_strerror(zip_get_error(za)));
  }
  // Replacing resets the method to the default; keep the entry's own.
  if (zip_set_file_compression(za, index, method, 0) < 0) return fail(zip_error_strerror(zip_get_error(za)));
  return {};
}

// Opens the package over its bytes for rewriting; the archive owns the source from then on. The
// central directory is taken as it is: libzip's consistency flag would refuse packages that the
// programs that made them open (a local header of another time, a padding field, sizes before a
// data descriptor), while every entry's data is checked as it is read.
Result<ZipArchive> openArchive(ArchiveBytes& bytes) {
  if (bytes.In.empty()) return fail(zipError(ZIP_ER_NOZIP));  // libzip would take it for a new archive
  zip_error_t err;
  zip_error_init(&err);
  ZipSource src(zip_source_function_create(archiveCallback, &bytes, &err));
  if (!src) return fail(takeMessage(err));
  zip_error_fini(&err);
  return openZip(std::move(src), 0);
}

// Two entries of one name: readers would disagree on which is the part (libzip finds the first).
Status uniqueNames(zip_t* za) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t k = 0; k < count; ++k) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(k), 0);
    if (!name) return fail(zip_error_strerror(zip_get_error(za)));
    if (zip_name_locate(za, name, 0) != k) return fail(zipError(ZIP_ER_EXISTS));
  }
  return {};
}

struct EntryOutcome {
  bool Replaced{false};
  int64_t Growth{0};  // how much longer the archive gets (negative: shorter)
};

// Reads one entry and, when it is selected and converts to other bytes, replaces it.
Result<EntryOutcome> rewriteEntry(zip_t* za, zip_uint64_t index, const zip_stat_t& st, const PackageRewrite& how,
                                  bool selected) {
  zip_file_t* zf = zip_fopen_index(za, index, 0);
  if (!zf) return fail(unreadableEntry(st.name, zip_error_strerror(zip_get_error(za))));
  EntryReader reader(zf, st, &how.Check);
  if (!selected) {
    if (auto s = reader.drain(); !s) return fail(s.error());
    return EntryOutcome{};
  }
  EntryPacker packer(st.comp_method != ZIP_CM_STORE);
  // Unchanged stretches are packed only when bytes of another kind follow, or when the entry
  // turns out to be replaced.
  EntryCopy own(za, index, st.name);
  uint64_t written = 0, sameFrom = 0, sameSize = 0;
  Status copied;
  auto packSame = [&] {
    if (sameSize > 0 && copied) copied = own.copy(sameFrom, sameSize, packer);
    sameSize = 0;
  };
  const PartSink sink{[&](std::string_view piece) {
                        packSame();
                        packer.add(piece);
                        written += piece.size();
                      },
                      [&](uint64_t n) {
                        if (sameSize == 0) sameFrom = written;
                        sameSize += n;
                        written += n;
                      }};
  Result<bool> changed = how.Convert(st.name, [&] { return reader.next(); }, sink);
  if (auto s = reader.drain(); !s) return fail(s.error());
  if (!changed) return fail(changed.error());
  if (!*changed) return EntryOutcome{};  // keep the stored bytes as they are
  packSame();
  if (!copied) return fail(copied.error());
  Result<std::unique_ptr<PackedEntry>> packed = packer.finish();
  if (!packed) return fail(packed.error());
  (*packed)->MTime = st.mtime;
  const int64_t growth = static_cast<int64_t>((*packed)->Data.size()) - static_cast<int64_t>(st.comp_size);
  if (auto s = replaceEntry(za, index, std::move(*packed)); !s) return fail(s.error());
  return EntryOutcome{true, growth};
}

Status checkpoint(const PackageRewrite& how) { return how.Check ? how.Check() : Status{}; }

}  // namespace

PackageView::PackageView(zip_t* archive, uint64_t entryLimit, uint64_t totalLimit, Checkpoint check)
    : za_(archive), entryLimit_(entryLimit), totalLimit_(totalLimit), check_(std::move(check)) {
  const zip_int64_t count = zip_get_num_entries(za_, 0);
  for (zip_int64_t k = 0; k < count; ++k) {
    const char* name = zip_get_name(za_, static_cast<zip_uint64_t>(k), 0);
    names_.emplace_back(name ? name : "");
  }
}

bool PackageView::has(std::string_view name) const {
  return zip_name_locate(za_, std::string(name).c_str(), 0) >= 0;
}

bool PackageView::read(std::string_view name, const std::function<bool(std::string_view)>& take) const {
  const zip_int64_t index = zip_name_locate(za_, std::string(name).c_str(), 0);
  zip_stat_t st;
  if (index < 0 || zip_stat_index(za_, static_cast<zip_uint64_t>(index), 0, &st) < 0) return false;
  if (stop_ || st.size > entryLimit_) return false;
  zip_file_t* zf = zip_fopen_index(za_, static_cast<zip_uint64_t>(index), 0);
  if (!zf) return false;
  EntryReader reader(zf, st, &check_);
  for (;;) {
    Result<std::string_view> piece = reader.next();
    if (!piece) {
      stop_ = reader.checkError();  // a read error of the entry alone is no stop: the rewrite meets it
      return false;
    }
    used_ += piece->size();
    if (used_ > totalLimit_) {
      stop_ = Error{"Office faylining ochilgan hajmi juda katta"};
      return false;
    }
    if (piece->empty() || !take(*piece)) return true;
  }
}

std::optional<std::string> PackageView::readAll(std::string_view name) const {
  std::string content;
  if (!read(name, [&](std::string_view piece) {
        content.append(piece);
        return true;
      })) {
    return std::nullopt;
  }
  return content;
}

std::optional<std::string> readXMLPart(const PackageView& package, std::string_view name) {
  std::optional<std::string> content = package.readAll(name);
  if (!content || !checkXMLWellFormed(*content)) return std::nullopt;
  return content;
}

Result<std::string> rewritePackage(std::string package, const PackageRewrite& how) {
  ArchiveBytes bytes{package};
  Result<ZipArchive> archive = openArchive(bytes);  // discarded unless closed
  if (!archive) return fail(detailedError(how.Unreadable, archive.error()));
  zip_t* za = archive->get();
  if (auto s = uniqueNames(za); !s) return fail(detailedError(how.Unreadable, s.error()));
  for (const std::string& name : how.Required) {
    if (zip_name_locate(za, name.c_str(), 0) < 0) return fail("Office faylida kerakli qism yo‘q: " + name);
  }
  if (auto s = zipEntriesApart(package, za); !s) return fail(detailedError(how.Unreadable, s.error()));
  const zip_int64_t count = zip_get_num_entries(za, 0);
  // The declared sizes, summed in order, before anything is read.
  uint64_t total = 0;
  for (zip_int64_t k = 0; k < count; ++k) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(k), 0, &st) < 0) return fail(zip_error_strerror(zip_get_error(za)));
    if (st.size > how.EntryLimit) return fail("Office ichki fayli juda katta");
    total += st.size;
    if (total > how.TotalLimit) return fail("Office faylining ochilgan hajmi juda katta");
  }
  if (how.Prepare) {
    const PackageView view(za, how.EntryLimit, how.TotalLimit, how.Check);
    Status prepared = how.Prepare(view);
    if (auto s = view.stopped(); !s) return fail(s.error());
    if (!prepared) return fail(prepared.error());
  }
  int64_t growth = 0;
  bool changed = false;
  std::vector<zip_uint64_t> later;
  auto rewrite = [&](zip_uint64_t index, bool first) -> Status {
    if (auto s = checkpoint(how); !s) return fail(s.error());
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) < 0) return fail(zip_error_strerror(zip_get_error(za)));
    if (first) {
      if (how.Later && how.Later(st.name)) {
        later.push_back(index);
        return {};
      }
    }
    Result<EntryOutcome> entry = rewriteEntry(za, index, st, how, how.Selects && how.Selects(st.name));
    if (!entry) return fail(entry.error());
    changed = changed || entry->Replaced;
    growth += entry->Growth;
    return {};
  };
  for (zip_int64_t k = 0; k < count; ++k) {
    if (auto s = rewrite(static_cast<zip_uint64_t>(k), true); !s) return fail(s.error());
  }
  for (zip_uint64_t index : later) {
    if (auto s = rewrite(index, false); !s) return fail(s.error());
  }
  if (auto s = checkpoint(how); !s) return fail(s.error());
  if (!changed) {  // every entry as it was, and so are the bytes
    archive->reset();  // before the package it reads from moves out
    return package;
  }
  // Room for the whole new archive at once: headers may grow a little, the rest is known.
  bytes.Reserve = static_cast<size_t>(std::max<int64_t>(0, static_cast<int64_t>(package.size()) + growth)) +
                  package.size() / 64 + 4096;
  if (auto closed = closeZip(*archive); !closed) {
    // Copying the entries that stay reads their local headers: one that cannot be read is damage.
    if (zip_error_code_zip(zip_get_error(archive->get())) == ZIP_ER_MEMORY) return fail(closed.error());
    return fail(detailedError(how.Unreadable, closed.error()));
  }
  return std::move(bytes.Out);
}
