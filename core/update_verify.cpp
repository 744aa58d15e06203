/*
 * Checks a downloaded update three ways through libsodium: the Windows executable header is tested
 * for its layout, the SHA-256 digest is compared as hexadecimal text, and an Ed25519 detached
 * signature is verified against a key read from hexadecimal. sodiumReady runs sodium_init once per
 * process before the first hash or signature call. verifyKeptDownload chains all three checks and
 * reports any failure the same way.
 */
#include "core/update_verify.h"

#include <mutex>

#include "core/base/strings.h"

namespace {

void sodiumReady() {
  static std::once_flag once;
  // note: it fails only without a source of randomness, which the hashes and checks here do
  // not need; the folder names then come from libsodium's fallback.
  std::call_once(once, [] { [[maybe_unused]] const int ready = sodium_init(); });
}

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string hex(const unsigned char* digest, size_t n) {
  // sodium_bin2hex writes a closing NUL, hence the extra byte; pop_back then drops it, so 32
  // digest bytes give 64 characters.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), digest, n);
  out.pop_back();
  return out;
}

}  // namespace

bool validWindowsPE(std::string_view b) {
  if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return false;
  // Reads bytes 60 to 63 as a little-endian number; for example 0x80,0,0,0 gives 128, so the file
  // needs at least 135 bytes and "PE\0\0" at offset 128.
  const uint64_t offset = uint64_t(uint8_t(b[60])) | uint64_t(uint8_t(b[61])) << 8 | uint64_t(uint8_t(b[62])) << 16 |
                          uint64_t(uint8_t(b[63])) << 24;
  if (uint64_t(b.size()) <= offset + 6) return false;
  return b.substr(static_cast<size_t>(offset), 4) == std::string_view("PE\0\0", 4);
}

std::string sha256Hex(std::string_view bytes) {
  Sha256Stream s;
  s.update(bytes);
  return s.hexDigest();
}

Sha256Stream::Sha256Stream() {
  sodiumReady();
  crypto_hash_sha256_init(&state_);
}

void Sha256Stream::update(std::string_view piece) { crypto_hash_sha256_update(&state_, bytesOf(piece), piece.size()); }

std::string Sha256Stream::hexDigest() {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state_, digest);
  return hex(digest, sizeof digest);
}

// An empty computed digest never matches, not even an empty expected one.
bool sameDigest(std::string_view a, std::string_view b) { return !a.empty() && asciiEqualFold(a, b); }

Result<UpdatePublicKey> parseUpdatePublicKey(std::string_view text) {
  const std::string_view hexKey = asciiTrim(text);
  if (hexKey.empty()) return fail("Yangilanish imzosini tekshiradigan ochiq kalit sozlanmagan", ErrorKind::NotConfigured);
  UpdatePublicKey key{};
  size_t len = 0;
  const char* end = nullptr;
  // The length test runs first, and end must reach the last digit, so a non-hexadecimal character
  // stops the parse and the key is rejected.
  if (hexKey.size() != key.size() * 2 ||
      sodium_hex2bin(key.data(), key.size(), hexKey.data(), hexKey.size(), nullptr, &len, &end) != 0 ||
      len != key.size() || end != hexKey.data() + hexKey.size())
    return fail("Yangilanish imzosining ochiq kaliti noto‘g‘ri");
  return key;
}

Status verifyUpdateSignature(std::string_view file, std::string_view signature, std::string_view publicKeyHex) {
  auto key = parseUpdatePublicKey(publicKeyHex);
  if (!key) return fail(key.error());
  sodiumReady();
  if (signature.size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(bytesOf(signature), bytesOf(file), file.size(), key->data()) != 0)
    return fail(std::string(updateSignatureError));
  return {};
}

Status verifyKeptDownload(std::string_view file, std::string_view signature, std::string_view expectedDigest,
                          std::string_view publicKeyHex) {
  // The checks stop at the first failure, in this order, and the key's own error is replaced by
  // updateChangedError.
  if (!sameDigest(sha256Hex(file), expectedDigest) || !validWindowsPE(file) ||
      !verifyUpdateSignature(file, signature, publicKeyHex))
    return fail(std::string(updateChangedError));
  return {};
}
