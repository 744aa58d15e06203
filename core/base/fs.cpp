#include "core/base/fs.h"

#include <cstdio>
#include <fstream>
#include <random>

std::filesystem::path toPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string pathString(const std::filesystem::path& p) {
  auto u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

Result<std::string> readFile(std::string_view path, size_t limit) {
  std::ifstream in(toPath(path), std::ios::binary);
  if (!in) return fail("faylni ochib bo‘lmadi: " + std::string(path));
  std::string data;
  // Room for the whole file at once: growing by doubling would copy and touch it all again. The
  // bytes go through a small buffer: on some virtual machines pages that the system fills for a
  // read are slow to touch afterwards, pages filled by a copy are not.
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(toPath(path), ec);
  if (!ec && size <= limit) data.reserve(static_cast<size_t>(size));
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    auto got = static_cast<size_t>(in.gcount());
    if (data.size() + got > limit) return fail("fayl juda katta: " + std::string(path));
    data.append(buf, got);
  }
  if (in.bad()) return fail("faylni o‘qib bo‘lmadi: " + std::string(path));
  return data;
}

Status writeFile(std::string_view path, std::string_view bytes) {
  std::ofstream out(toPath(path), std::ios::binary | std::ios::trunc);
  if (!out) return fail("faylni yozib bo‘lmadi: " + std::string(path));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) return fail("faylni yozib bo‘lmadi: " + std::string(path));
  return {};
}

std::string tempNameBeside(std::string_view path) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[24];
  std::snprintf(buf, sizeof buf, ".~%08llx.tmp", static_cast<unsigned long long>(rng() & 0xffffffffu));
  return std::string(path) + buf;
}
