#pragma once
// Test helpers (header only, used by the tests of this folder): ZIP packages built and read in
// memory with libzip.
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct ZipFixtureEntry {
  std::string Name;
  std::string Content;
  uint16_t Method{ZIP_CM_DEFLATE};
  time_t MTime{1700000000};
  std::string Comment;
  uint32_t Attributes{0100644u << 16};  // external attributes (Unix mode in the high half)
  std::string Extra;                    // one extra field of id 0x5A5A, local and central
  std::string LocalPadding;             // an extra field of id 0xA220 in the local header only,
                                        // as Office pads its parts there
};

struct ZipFixtureRead {
  std::string Name;
  std::string Content;
  uint16_t Method{0};
  uint64_t CompSize{0};
  uint32_t CRC{0};
  time_t MTime{0};
  std::string Comment;
  uint32_t Attributes{0};
  std::string Extra;
};

inline std::string makeZip(const std::vector<ZipFixtureEntry>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  for (const auto& e : entries) {
    zip_source_t* s = zip_source_buffer(za, e.Content.data(), e.Content.size(), 0);
    zip_int64_t i = zip_file_add(za, e.Name.c_str(), s, ZIP_FL_ENC_UTF_8);
    auto k = static_cast<zip_uint64_t>(i);
    zip_set_file_compression(za, k, e.Method, 0);
    zip_file_set_mtime(za, k, e.MTime, 0);
    zip_file_set_external_attributes(za, k, 0, ZIP_OPSYS_UNIX, e.Attributes);
    if (!e.Comment.empty()) {
      zip_file_set_comment(za, k, e.Comment.data(), static_cast<zip_uint16_t>(e.Comment.size()), 0);
    }
    if (!e.Extra.empty()) {
      zip_file_extra_field_set(za, k, 0x5A5A, ZIP_EXTRA_FIELD_NEW, reinterpret_cast<const zip_uint8_t*>(e.Extra.data()),
                               static_cast<zip_uint16_t>(e.Extra.size()), ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
    }
    if (!e.LocalPadding.empty()) {
      zip_file_extra_field_set(za, k, 0xA220, ZIP_EXTRA_FIELD_NEW,
                               reinterpret_cast<const zip_uint8_t*>(e.LocalPadding.data()),
                               static_cast<zip_uint16_t>(e.LocalPadding.size()), ZIP_FL_LOCAL);
    }
  }
  zip_close(za);
  zip_source_open(out);
  std::string bytes;
  char buf[65536];
  zip_int64_t n;
  while ((n = zip_source_read(out, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  zip_source_close(out);
  zip_source_free(out);
  return bytes;
}

// Every entry in order; nullopt when the bytes are not a readable archive.
inline std::optional<std::vector<ZipFixtureRead>> readZip(const std::string& bytes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_CHECKCONS | ZIP_RDONLY, &err);
  if (!za) {
    zip_source_free(src);
    return std::nullopt;
  }
  std::vector<ZipFixtureRead> out;
  bool ok = true;
  for (zip_int64_t k = 0; k < zip_get_num_entries(za, 0); ++k) {
    auto i = static_cast<zip_uint64_t>(k);
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    ZipFixtureRead r;
    r.Name = st.name;
    r.Method = st.comp_method;
    r.CompSize = st.comp_size;
    r.CRC = st.crc;
    r.MTime = st.mtime;
    zip_uint32_t clen = 0;
    if (const char* c = zip_file_get_comment(za, i, &clen, ZIP_FL_ENC_RAW)) r.Comment.assign(c, clen);
    zip_uint8_t opsys;
    zip_file_get_external_attributes(za, i, 0, &opsys, &r.Attributes);
    zip_uint16_t elen = 0;
    if (const zip_uint8_t* x = zip_file_extra_field_get_by_id(za, i, 0x5A5A, 0, &elen, ZIP_FL_CENTRAL)) {
      r.Extra.assign(reinterpret_cast<const char*>(x), elen);
    }
    zip_file_t* f = zip_fopen_index(za, i, 0);
    if (!f) { ok = false; break; }
    r.Content.resize(st.size);
    zip_int64_t n = st.size ? zip_fread(f, r.Content.data(), st.size) : 0;
    zip_fclose(f);
    if (n != static_cast<zip_int64_t>(st.size)) { ok = false; break; }
    out.push_back(std::move(r));
  }
  zip_discard(za);
  if (!ok) return std::nullopt;
  return out;
}

// Where each entry's headers lie, in the central directory's order, for tests that patch them.
struct ZipHeaderAt {
  size_t Central{0};
  size_t Local{0};
};

inline uint32_t zipGetLE(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

inline void zipPutLE(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
}

// Reads the end record and the central directory of an archive without a comment.
inline std::vector<ZipHeaderAt> zipHeaders(const std::string& zip) {
  const size_t end = zip.size() - 22;
  const size_t count = zipGetLE(zip, end + 10, 2);
  size_t at = zipGetLE(zip, end + 16, 4);
  std::vector<ZipHeaderAt> out;
  for (size_t k = 0; k < count; ++k) {
    out.push_back({at, zipGetLE(zip, at + 42, 4)});
    at += 46 + zipGetLE(zip, at + 28, 2) + zipGetLE(zip, at + 30, 2) + zipGetLE(zip, at + 32, 2);
  }
  return out;
}

// The archive (one without a comment) with entry `to`'s directory entry made to read entry
// `from`'s stored data: its local header's place and what the data needs to read whole (flags,
// method, times, CRC and sizes), under its own name.
inline std::string sharedStream(std::string zip, size_t to, size_t from) {
  const std::vector<ZipHeaderAt> at = zipHeaders(zip);
  zip.replace(at[to].Central + 8, 20, zip.substr(at[from].Central + 8, 20));
  zipPutLE(zip, at[to].Central + 42, static_cast<uint32_t>(at[from].Local), 4);
  return zip;
}

// The archive (one without a comment) with a comment that holds a copy of its central directory
// whose local headers are said to lie where there are none, and an end record for that copy on
// disk `disk`: a directory that libzip does not read when the disk is not 0.
inline std::string withDirectoryInComment(const std::string& zip, uint16_t disk) {
  const size_t end = zip.size() - 22;
  const size_t cd = zipGetLE(zip, end + 16, 4), cdSize = zipGetLE(zip, end + 12, 4);
  std::string copy = zip.substr(cd, cdSize);
  for (const ZipHeaderAt& h : zipHeaders(zip)) zipPutLE(copy, h.Central - cd + 42, static_cast<uint32_t>(zip.size()), 4);
  std::string record = zip.substr(end, 22);
  zipPutLE(record, 4, disk, 2);
  zipPutLE(record, 6, disk, 2);
  zipPutLE(record, 16, static_cast<uint32_t>(zip.size()), 4);
  std::string out = zip + copy + record;
  zipPutLE(out, end + 20, static_cast<uint32_t>(copy.size() + record.size()), 2);
  return out;
}
