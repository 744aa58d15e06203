/*
 * Downloads the published build over HTTPS into a new, randomly numbered folder in the temporary
 * directory, hashing the body as it streams. The build is accepted only after its size, executable
 * form and detached signature all pass. fetchDirectProgram builds its client with updateClient,
 * whose redirect hook applies updateAddressAllowed to every hop. It feeds the body to a Download,
 * which creates its folder only when the first byte of a 200 reply arrives. Every refusal after
 * that point calls discard, so nothing is left behind. The two clean-up functions remove only
 * entries whose names begin with updateFolderPrefix.
 */
#include "core/update_fetch.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/url.h"

namespace {

// The download's folder and file while the body streams in; the folder is made at the first byte
// of a 200 reply and removed on every failure.
struct Download {
  // Parent of the download's folder; fetchDirectProgram sets it before the first write.
  std::string tempDir;
  std::string folder;
  std::string path;
  std::ofstream out;
  Sha256Stream hash;  // made with the download, it readies libsodium before the folder gets its number
  // Counts the bytes actually written, so the size check needs no look at the file on disk.
  uint64_t bytes{0};

  // Tries up to 16 random numbers and keeps the first folder that create_directory really creates,
  // so an existing folder of that name is never reused; any filesystem error ends the attempt at
  // once.
  Status open() {
    std::error_code ec;
    for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt) {
      std::string name = std::string(updateFolderPrefix) + std::to_string(randombytes_random());
      std::string candidate = pathString(toPath(tempDir) / toPath(name));
      // create_directory returns false without an error when the name already exists, so the loop
      // simply draws another number.
      if (std::filesystem::create_directory(toPath(candidate), ec)) folder = candidate;
      if (ec) return fail("yangilanish papkasini yaratib bo‘lmadi: " + candidate + ": " + ec.message());
    }
    if (folder.empty()) return fail("yangilanish papkasini yaratib bo‘lmadi: " + tempDir);
    path = pathString(toPath(folder) / toPath(updateFileName));
    out.open(toPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return fail("faylni yozib bo‘lmadi: " + path);
    return {};
  }

  Status write(std::string_view piece) {
    // The first piece creates the folder and opens the file; every later piece goes straight into
    // the open stream.
    if (folder.empty())
      if (auto ok = open(); !ok) return ok;
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!out) return fail("faylni yozib bo‘lmadi: " + path);
    // The digest is fed only after the stream has accepted the piece, so the hash and the file
    // always cover the same bytes.
    hash.update(piece);
    bytes += piece.size();
    return {};
  }

  void discard() {
    if (out.is_open()) out.close();
    // removeUpdateFolder works from the file path's parent, taking the whole folder with it,
    // including a partial file.
    if (!folder.empty()) removeUpdateFolder(path);
  }
};

// The signature beside the published file, fetched through the same client.
Result<std::string> fetchSignature(const HttpClient& client, const UpdateSource& source) {
  HttpRequest r;
  r.URL = source.URL + ".sig";
  r.Headers = {{"Cache-Control", "no-cache"}};
  r.BrowserHeaders = false;
  // The limit stays just above the size of a detached libsodium signature, 64 bytes, so an
  // oversized reply is cut short.
  r.Limit = crypto_sign_BYTES + 1;
  auto resp = httpSend(client, r);
  if (!resp) return fail(wrapError("Yangilanish imzosini yuklab bo‘lmadi: %w", resp.error()));
  if (resp->Status != 200) return fail(wrapError("Yangilanish imzosini yuklab bo‘lmadi: %w", httpStatusError("HTTP %d", *resp)));
  return std::move(resp->Body);
}

}  // namespace

Status updateAddressAllowed(std::string_view url) {
  // Only AddressFault::None passes; every other fault is reported with one error that names the
  // address.
  if (configuredAddressFault(url) == AddressFault::None) return {};
  return fail("Yangilanish manzili https emas: " + std::string(url));
}

HttpClient updateClient(const UpdateSource& source) {
  HttpClient c;
  c.Timeout = source.Timeout;
  c.CAFile = source.CAFile;
  c.Redirect = [](const HttpRedirect& hop) -> Status {
    // hop.Count is the number of redirects so far. With updateMaxRedirects at 5, the fifth hop
    // passes and the sixth fails. A hop to an address that updateAddressAllowed refuses fails with
    // the same error.
    if (hop.Count > updateMaxRedirects || !updateAddressAllowed(hop.To)) return fail(std::string(updateRedirectError));
    return {};
  };
  return c;
}

Result<UpdateDownload> fetchDirectProgram(const UpdateSource& source) {
  // The key first: without it nothing downloaded could ever be installed.
  if (auto key = parseUpdatePublicKey(source.PublicKey); !key) return fail(key.error());
  // The address is checked before any request, so a plain-http address sends nothing at all.
  if (auto ok = updateAddressAllowed(source.URL); !ok) return fail(ok.error());
  const HttpClient client = updateClient(source);

  Download dl;
  dl.tempDir = source.TempDir;
  HttpRequest r;
  r.URL = source.URL;
  r.Headers = {{"Cache-Control", "no-cache"}};
  r.BrowserHeaders = false;
  // The limit is one byte past MaxBytes, so the size check below can tell a body of exactly
  // MaxBytes from a longer one.
  r.Limit = static_cast<size_t>(source.MaxBytes + 1);
  r.BodySink = [&dl](long status, std::string_view piece) -> Status {
    // A non-200 body never reaches dl.write, so an error page creates no folder.
    if (status != 200) return fail(httpStatusError("HTTP %d", status, {}));  // nothing of it is kept
    return dl.write(piece);
  };
  auto resp = httpSend(client, r);
  if (!resp) {
    dl.discard();
    return fail(resp.error());
  }
  if (resp->Status != 200) {
    dl.discard();
    return fail(httpStatusError("HTTP %d", *resp));
  }
  // The stream is open only if at least one byte arrived. Closing it flushes the data, and a
  // failure at that point counts as a write error.
  if (dl.out.is_open()) {
    dl.out.close();
    if (dl.out.fail()) {
      dl.discard();
      return fail("faylni yozib bo‘lmadi: " + dl.path);
    }
  }
  // An empty 200 reply leaves bytes at 0 and no folder, so it is refused here and discard has
  // nothing to remove.
  if (dl.bytes < updateMinBytes || dl.bytes > source.MaxBytes) {
    dl.discard();
    return fail(std::string(updateSizeError));
  }
  const std::string digest = dl.hash.hexDigest();

  // The form and signature checks run on the bytes as they were stored, which are the bytes the
  // digest covered.
  auto bytes = readFile(dl.path, static_cast<size_t>(source.MaxBytes));
  if (!bytes) {
    dl.discard();
    return fail(bytes.error());
  }
  if (!validWindowsPE(*bytes)) {
    dl.discard();
    return fail(std::string(updateNotExeError));
  }
  auto signature = fetchSignature(client, source);
  Status checked = signature ? verifyUpdateSignature(*bytes, *signature, source.PublicKey) : Status(fail(signature.error()));
  // The signature is written beside the file only after it verifies, so downloadUpdate and the
  // helper can verify the kept download again later.
  if (checked) checked = writeFile(dl.path + ".sig", *signature);
  if (!checked) {
    dl.discard();
    return fail(checked.error());
  }
  return UpdateDownload{dl.path, digest};
}

void removeUpdateFolder(std::string_view downloadPath) {
  if (downloadPath.empty()) return;
  const std::string folder = pathFolder(downloadPath);
  // A path whose parent does not carry the prefix is never removed; this covers, for example, the
  // folder of the running program.
  if (!pathBaseName(folder).starts_with(updateFolderPrefix)) return;
  (void)removeTree(folder);
}

void removeStaleUpdateFolders(std::string_view tempDir) {
  std::vector<std::filesystem::path> stale;
  std::error_code ec;
  // A missing or unreadable temporary folder sets ec, and the loop then does nothing.
  std::filesystem::directory_iterator it(toPath(tempDir), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // A link of that name may point anywhere: it is removed itself, never what it points to.
    std::error_code kind;
    // Links are matched as well as folders, so a link that carries the prefix is removed like a
    // stale folder.
    if ((it->is_directory(kind) || it->is_symlink(kind)) &&
        pathString(it->path().filename()).starts_with(updateFolderPrefix))
      stale.push_back(it->path());
  }
  // Removal happens only after the walk ends, so the directory is not changed while it is being
  // iterated.
  for (const auto& folder : stale) (void)removeTree(pathString(folder));
}
