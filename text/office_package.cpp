#include "text/office_package.h"

#include <zip.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t readChunk = 1 << 20;

std::string zipMessage(zip_error_t* e) { return zip_error_strerror(e); }

// The archive under rewrite; discarded unless closed.
struct ArchiveGuard {
  zip_t* za{nullptr};
  ~ArchiveGuard() { if (za) zip_discard(za); }
};

struct SourceGuard {
  zip_source_t* src{nullptr};
  ~SourceGuard() { if (src) zip_source_free(src); }
};

// A converted entry, already in its final stored form, handed to libzip as a source whose stat
// names the compression method, so that libzip copies it without compressing it again.
struct PackedEntry {
  std::string Data;
  uint64_t Size{0};
  uint32_t CRC{0};
  uint16_t Method{ZIP_CM_STORE};
  time_t MTime{0};
  size_t ReadAt{0};
  zip_error_t Error{};
};

zip_int64_t packedCallback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* p = static_cast<PackedEntry*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: p->ReadAt = 0; return 0;
    case ZIP_SOURCE_READ: {
      size_t n = std::min<size_t>(len, p->Data.size() - p->ReadAt);
      std::memcpy(data, p->Data.data() + p->ReadAt, n);
      p->ReadAt += n;
      return static_cast<zip_int64_t>(n);
    }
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

// Packs converted bytes as they come (raw deflate, or as they are for a stored entry) and tells
// whether they equal the original content.
class EntryPacker {
 public:
  EntryPacker(std::string_view original, bool deflate) : original_(original), deflate_(deflate) {
    if (deflate_) {
      std::memset(&z_, 0, sizeof z_);
      ok_ = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
  }
  ~EntryPacker() { if (deflate_) deflateEnd(&z_); }
  EntryPacker(const EntryPacker&) = delete;
  EntryPacker& operator=(const EntryPacker&) = delete;

  void add(std::string_view piece) {
    if (same_ && (size_ + piece.size() > original_.size() ||
                  std::memcmp(original_.data() + size_, piece.data(), piece.size()) != 0)) {
      same_ = false;
    }
    size_ += piece.size();
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(piece.data()), piece.size());
    if (deflate_) pump(piece, Z_NO_FLUSH);
    else out_.append(piece);
  }

  bool unchanged() const { return same_ && size_ == original_.size(); }

  Result<std::unique_ptr<PackedEntry>> finish() {
    if (deflate_) pump({}, Z_FINISH);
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
  void pump(std::string_view in, int flush) {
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

  std::string_view original_;
  bool deflate_;
  bool ok_{true};
  bool same_{true};
  z_stream z_{};
  uLong crc_{crc32_z(0, nullptr, 0)};
  uint64_t size_{0};
  std::string out_;
};

// Reads one entry whole when keep is set (else counts and drops its bytes). The content must be
// exactly as long as the header says: reading stops one byte past that.
Result<std::string> readEntry(zip_t* za, zip_uint64_t index, const zip_stat_t& st, bool keep) {
  zip_file_t* zf = zip_fopen_index(za, index, 0);
  if (!zf) return fail(zip_error_strerror(zip_get_error(za)));
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(zf, zip_fclose);
  const uint64_t cap = st.size + 1;
  std::string content;
  if (keep) content.reserve(static_cast<size_t>(st.size));
  std::string scratch(keep ? 0 : readChunk, '\0');
  uint64_t got = 0;
  while (got < cap) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(readChunk, cap - got));
    char* into;
    if (keep) {
      content.resize(static_cast<size_t>(got) + want);
      into = content.data() + got;
    } else {
      into = scratch.data();
    }
    zip_int64_t n = zip_fread(zf, into, want);
    if (n < 0) return fail(zip_file_strerror(zf));
    got += static_cast<uint64_t>(n);
    if (keep) content.resize(static_cast<size_t>(got));
    if (n == 0) break;
  }
  if (got != st.size) return fail(std::string("Office ichki fayli buzilgan: ") + st.name);
  return content;
}

Status replaceEntry(zip_t* za, zip_uint64_t index, std::unique_ptr<PackedEntry> packed) {
  uint16_t method = packed->Method;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_function_create(packedCallback, packed.get(), &err);
  if (!src) {
    std::string msg = zipMessage(&err);
    zip_error_fini(&err);
    return fail(msg);
  }
  packed.release();  // the source owns it now
  if (zip_file_replace(za, index, src, 0) < 0) {
    zip_source_free(src);
    return fail(zip_error_strerror(zip_get_error(za)));
  }
  // Replacing resets the method to the default; keep the entry's own.
  if (zip_set_file_compression(za, index, method, 0) < 0) return fail(zip_error_strerror(zip_get_error(za)));
  return {};
}

Result<std::string> readAll(zip_source_t* src) {
  zip_stat_t st;
  if (zip_source_open(src) < 0) return fail(zip_error_strerror(zip_source_error(src)));
  std::string out;
  if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) out.reserve(static_cast<size_t>(st.size));
  char buf[1 << 16];
  zip_int64_t n;
  while ((n = zip_source_read(src, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  std::string msg = n < 0 ? zip_error_strerror(zip_source_error(src)) : "";
  zip_source_close(src);
  if (n < 0) return fail(msg);
  return out;
}

}  // namespace

Result<std::string> rewritePackage(std::string package, const PackageRewrite& how) {
  zip_error_t err;
  zip_error_init(&err);
  if (package.empty()) {  // libzip would take it for a new, empty archive
    zip_error_set(&err, ZIP_ER_NOZIP, 0);
    std::string msg = zipMessage(&err);
    zip_error_fini(&err);
    return fail(msg);
  }
  // libzip must own the bytes: when it writes the archive it may keep the unchanged head of the
  // old buffer as part of the new one (and free it later as its own).
  const size_t size = package.size();
  void* owned = std::malloc(size);
  if (!owned) return fail("Office faylini ochish uchun xotira yetmadi");
  std::memcpy(owned, package.data(), size);
  package = std::string();
  SourceGuard source{zip_source_buffer_create(owned, size, 1, &err)};
  if (!source.src) {
    std::free(owned);
    std::string msg = zipMessage(&err);
    zip_error_fini(&err);
    return fail(msg);
  }
  zip_source_keep(source.src);  // still ours after the archive is closed: the result is in it
  ArchiveGuard archive{zip_open_from_source(source.src, ZIP_CHECKCONS, &err)};
  if (!archive.za) {
    zip_source_free(source.src);  // the reference that zip_open_from_source did not take
    std::string msg = zipMessage(&err);
    zip_error_fini(&err);
    return fail(msg);
  }
  zip_t* za = archive.za;
  for (const std::string& name : how.Required) {
    if (zip_name_locate(za, name.c_str(), 0) < 0) return fail("Office faylida kerakli qism yo‘q: " + name);
  }
  const zip_int64_t count = zip_get_num_entries(za, 0);
  uint64_t total = 0;
  bool changed = false;
  for (zip_int64_t k = 0; k < count; ++k) {
    auto index = static_cast<zip_uint64_t>(k);
    if (how.Check) {
      if (auto s = how.Check(); !s) return fail(s.error());
    }
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) < 0) return fail(zip_error_strerror(zip_get_error(za)));
    if (st.size > how.EntryLimit) return fail("Office ichki fayli juda katta");
    total += st.size;
    if (total > how.TotalLimit) return fail("Office faylining ochilgan hajmi juda katta");
    const bool selected = how.Selects && how.Selects(st.name);
    Result<std::string> content = readEntry(za, index, st, selected);
    if (!content) return fail(content.error());
    if (!selected) continue;

    EntryPacker packer(*content, st.comp_method != ZIP_CM_STORE);
    if (auto s = how.Convert(st.name, *content, [&](std::string_view piece) { packer.add(piece); }); !s) {
      return fail(s.error());
    }
    if (packer.unchanged()) continue;  // keep the stored bytes as they are
    Result<std::unique_ptr<PackedEntry>> packed = packer.finish();
    if (!packed) return fail(packed.error());
    (*packed)->MTime = st.mtime;
    content = std::string();
    if (auto s = replaceEntry(za, index, std::move(*packed)); !s) return fail(s.error());
    changed = true;
  }
  if (how.Check) {
    if (auto s = how.Check(); !s) return fail(s.error());
  }
  if (changed) {
    if (zip_close(za) < 0) return fail(zip_error_strerror(zip_get_error(za)));
  } else {
    zip_discard(za);  // every entry as it was, and so are the bytes
  }
  archive.za = nullptr;
  return readAll(source.src);
}
