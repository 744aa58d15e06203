#pragma once
// What a downloaded build must be before it may replace the program: a Windows executable of a
// sane size (`validWindowsPE`), whose SHA-256 digest is the one the check saw, and whose
// Ed25519 detached signature (64 raw bytes, libsodium) of the whole file verifies against the
// maker's public key (32 bytes written as 64 hexadecimal digits, a setting). Pure functions;
// any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

#include "core/base/error.h"

// A download is accepted with at least 1,024 and at most 262,144,000 bytes (250 MiB).
inline constexpr uint64_t updateMinBytes = 1024;
inline constexpr uint64_t updateMaxBytes = 262144000;

inline constexpr std::string_view updateSizeError = "EXE hajmi noto‘g‘ri";
inline constexpr std::string_view updateNotExeError = "Yuklangan fayl Windows EXE emas";
inline constexpr std::string_view updateChangedError = "Yuklangan fayl o‘zgargan. Yangilanish bekor qilindi";
inline constexpr std::string_view updateSignatureError = "Yangilanish imzosi tasdiqlanmadi";

// At least 64 bytes beginning with "MZ"; the 32-bit little-endian number at offset 60 is the
// header's offset; the file is longer than that offset plus 6 and holds "PE\0\0" there. The
// offsets are computed in 64 bits, so an offset near 4 GiB cannot wrap around.
bool validWindowsPE(std::string_view bytes);

// SHA-256 in lower-case hexadecimal (64 characters).
std::string sha256Hex(std::string_view bytes);
// The same digest over bytes that arrive in pieces.
class Sha256Stream {
 public:
  Sha256Stream();
  void update(std::string_view piece);
  std::string hexDigest();  // once, after the last piece

 private:
  crypto_hash_sha256_state state_;
};
// Two hexadecimal digests are the same when equal without regard to case.
bool sameDigest(std::string_view a, std::string_view b);

using UpdatePublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;
// The key setting (blanks around it ignored): 64 hexadecimal digits. An empty setting and a
// malformed one are errors of their own.
Result<UpdatePublicKey> parseUpdatePublicKey(std::string_view hex);
// The detached signature of the whole file against the key setting; updateSignatureError when
// it is not 64 bytes or does not verify, the key's error when the key is not usable.
Status verifyUpdateSignature(std::string_view file, std::string_view signature, std::string_view publicKeyHex);

// Everything a kept download must still pass before it is installed: its digest is the
// expected one, it is a Windows executable and its signature verifies. Any failure is
// updateChangedError.
Status verifyKeptDownload(std::string_view file, std::string_view signature, std::string_view expectedDigest,
                          std::string_view publicKeyHex);
