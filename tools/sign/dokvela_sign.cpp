// The maker's signing tool for releases (native, libsodium). Never shipped.
//
//   dokvela-sign keygen SECRET-FILE   makes an Ed25519 key pair, writes the secret key (hex) to
//                                     SECRET-FILE (mode 0600, never over an existing file) and
//                                     prints the public key (hex) for the "update.public_key"
//                                     row of core/base/endpoints_table.cpp
//   dokvela-sign sign FILE            writes FILE.sig: the 64-byte detached signature of FILE
//   dokvela-sign verify FILE PUBLIC   checks FILE.sig against the public key (hex)
//
// The secret key comes from the file named by DOKVELA_SIGNING_KEY_FILE, or else from
// DOKVELA_SIGNING_KEY (hex); it is never written anywhere else. Exit codes: 0 done, 1 failure,
// 2 usage, 3 no key given.
#include <sodium.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int failWith(const std::string& message, int code = 1) {
  std::cerr << "dokvela-sign: " << message << "\n";
  return code;
}

bool readAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

std::string toHex(const unsigned char* b, size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), b, n);
  out.pop_back();
  return out;
}

std::string trimmed(std::string s) {
  const char* blanks = " \t\r\n";
  s.erase(0, s.find_first_not_of(blanks));
  s.erase(s.find_last_not_of(blanks) + 1);
  return s;
}

bool fromHex(const std::string& hex, unsigned char* out, size_t n) {
  size_t len = 0;
  const char* end = nullptr;
  return hex.size() == n * 2 && sodium_hex2bin(out, n, hex.data(), hex.size(), nullptr, &len, &end) == 0 &&
         len == n && end == hex.data() + hex.size();
}

int keygen(const std::string& secretFile) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  const std::string text = toHex(sk, sizeof sk) + "\n";
  sodium_memzero(sk, sizeof sk);
  const int fd = ::open(secretFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return failWith("cannot create " + secretFile + " (it must not exist yet)");
  const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (::close(fd) != 0 || !ok) return failWith("cannot write " + secretFile);
  std::cout << toHex(pk, sizeof pk) << "\n";
  return 0;
}

// 3 when no key is given, 1 when the given one is not usable.
int loadSecret(unsigned char* sk) {
  std::string hex;
  if (const char* file = std::getenv("DOKVELA_SIGNING_KEY_FILE"); file && *file) {
    if (!readAll(file, hex)) return failWith(std::string("cannot read the key file ") + file);
  } else if (const char* key = std::getenv("DOKVELA_SIGNING_KEY"); key && *key) {
    hex = key;
  } else {
    return 3;
  }
  const bool ok = fromHex(trimmed(hex), sk, crypto_sign_SECRETKEYBYTES);
  sodium_memzero(hex.data(), hex.size());
  return ok ? 0 : failWith("the signing key is not 128 hexadecimal digits");
}

int sign(const std::string& file) {
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  if (int r = loadSecret(sk); r != 0) {
    if (r == 3) return failWith("no signing key (DOKVELA_SIGNING_KEY_FILE or DOKVELA_SIGNING_KEY)", 3);
    return r;
  }
  std::string bytes;
  if (!readAll(file, bytes)) return failWith("cannot read " + file);
  unsigned char sig[crypto_sign_BYTES], pk[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk);
  crypto_sign_ed25519_sk_to_pk(pk, sk);
  sodium_memzero(sk, sizeof sk);
  if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pk) != 0)
    return failWith("the signing key is damaged: its signature does not verify");
  std::ofstream out(file + ".sig", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(sig), sizeof sig);
  out.close();
  if (!out) return failWith("cannot write " + file + ".sig");
  std::cout << "signed " << file << " (public key " << toHex(pk, sizeof pk) << ")\n";
  return 0;
}

int verify(const std::string& file, const std::string& publicHex) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  if (!fromHex(trimmed(publicHex), pk, sizeof pk)) return failWith("the public key is not 64 hexadecimal digits");
  std::string bytes, sig;
  if (!readAll(file, bytes)) return failWith("cannot read " + file);
  if (!readAll(file + ".sig", sig)) return failWith("cannot read " + file + ".sig");
  if (sig.size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pk) != 0)
    return failWith("the signature of " + file + " does not verify");
  std::cout << "verified " << file << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return failWith("libsodium could not start");
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 3) return keygen(argv[2]);
  if (command == "sign" && argc == 3) return sign(argv[2]);
  if (command == "verify" && argc == 4) return verify(argv[2], argv[3]);
  return failWith("usage: dokvela-sign keygen SECRET-FILE | sign FILE | verify FILE PUBLIC-KEY", 2);
}
