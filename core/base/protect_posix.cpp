/*
 * Seals and opens settings blobs with libsodium's secretbox under a per-user key kept in a file.
 * protectSettings rejects empty input, starts sodium and fetches the key through userKey. It then
 * either seals under a fresh random nonce, or checks and opens a blob laid out as the nonce
 * followed by the secretbox output.
 */
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/base/fs.h"
#include "core/base/protect.h"

namespace {

// The user's key: made once, kept readable by the user only.
Result<std::string> userKey() {
  std::string base = userConfigDir();
  if (base.empty()) base = userTempDir();
  std::string path = pathString(toPath(base) / "Qorvanex" / ".protect-key");
  // A key file of any other length is not used: a new key replaces it, and blobs sealed under the
  // old key no longer open.
  if (auto k = readFile(path, 4096); k && k->size() == crypto_secretbox_KEYBYTES) return *k;
  std::error_code ec;
  std::filesystem::create_directories(toPath(path).parent_path(), ec);
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  if (auto w = writeFileAtomic(path, key); !w) return fail(w.error());
  ::chmod(path.c_str(), 0600);
  return key;
}

}  // namespace

Result<std::string> protectSettings(std::string_view bytes, bool unprotect) {
  if (bytes.empty()) return fail("Bo‘sh sozlamalar");
  if (sodium_init() < 0) return fail("himoyalash ishga tushmadi");
  auto key = userKey();
  if (!key) return fail(key.error());
  auto k = reinterpret_cast<const unsigned char*>(key->data());
  if (!unprotect) {
    // The sealed size is nonce plus MAC plus input, so 5 input bytes give 24 + 16 + 5 = 45 with
    // secretbox's sizes.
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + bytes.size(), '\0');
    auto o = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(o, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(o + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), o, k);
    return out;
  }
  // Anything shorter than a nonce and a MAC cannot be a sealed blob, and the size subtraction
  // below would wrap.
  if (bytes.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return fail("himoyalangan ma’lumotni ochib bo‘lmadi");
  auto in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string out(bytes.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()), in + crypto_secretbox_NONCEBYTES,
                                 bytes.size() - crypto_secretbox_NONCEBYTES, in, k) != 0)
    return fail("himoyalangan ma’lumotni ochib bo‘lmadi");
  return out;
}
