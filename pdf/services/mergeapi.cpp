/*
 * Joins several PDFs through one JSON request to the merge service. Input checks come first, then
 * the address check, then the HTTP exchange. The reply then passes four checks in turn: the cut
 * check, decoding into MergeReply, the service's own Error text, and base64 and PDF checks on the
 * result. Each failure returns its own error, and no state is kept between calls.
 */
#include "pdf/services/mergeapi.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include "core/base/endpoints.h"
#include "core/base/http.h"
#include "core/base/json_decode.h"
#include "core/base/strings.h"
#include "core/base/work.h"
#include "pdf/services/pdf24_hosts.h"
#include "pdf/services/pdfreply.h"

using namespace std::chrono_literals;

namespace {

// The two fields of the reply object that are read; a field of another JSON type makes the reply
// invalid.
struct MergeReply {
  std::string MergedPdf;
  std::string Error;
};

std::string base64Encode(std::string_view bytes) {
  // sodium_base64_ENCODED_LEN counts a terminating NUL, so 3 input bytes give a buffer of 5: four
  // characters and the NUL.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // Three bytes per four characters, plus slack for a partial group: 8 characters give a 9-byte
  // buffer, and len gives the real length.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  // end must reach the end of the text, so trailing characters that are not base64 fail the decode
  // instead of being dropped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

}  // namespace

Result<std::string> mergeAPIAddress(const MergeAPIEnv& env) {
  std::string address(trimSpace(env.address ? *env.address : endpoint("merge_api.address")));
  while (!address.empty() && address.back() == '/') address.pop_back();
  if (address.empty()) return fail("birlashtirish serveri manzili sozlanmagan", ErrorKind::NotConfigured);
  // The full request URL is checked with the address's own host as the only allowed host.
  if (auto ok = serviceAddressOK(address + "/api/merge", {urlParts(address).Host}, "birlashtirish API"); !ok)
    return fail(ok.error());
  return address;
}

Result<std::string> mergePDFsTachytelic(const std::vector<std::string>& pdfs, const MergeAPIEnv& env) {
  // The list checks run before the address is looked up, so an empty list, a single PDF or an
  // empty entry is settled without configuration and without a request.
  if (pdfs.empty()) return fail("birlashtirish uchun PDF fayllar yo‘q");
  if (pdfs.size() == 1) return pdfs.front();
  nlohmann::json list = nlohmann::json::array();
  for (const auto& pdf : pdfs) {
    // An empty entry anywhere fails the whole join, even after other entries were already encoded.
    if (pdf.empty()) return fail("bo‘sh PDF natijasi topildi");
    list.push_back(base64Encode(pdf));
  }
  nlohmann::json body;
  body["PdfFiles"] = std::move(list);

  auto address = mergeAPIAddress(env);
  if (!address) return fail(address.error());
  // Redirects are allowed only to the configured address's own host.
  auto own = std::vector<std::string>{urlParts(*address).Host};
  std::string url = *address + "/api/merge";

  HttpClient client;
  client.Timeout = 240s;
  client.CAFile = env.caFile;
  client.Redirect = serviceRedirectPolicy(own, "birlashtirish API");
  // The body holds every PDF in base64, so the request grows by about a third over the inputs'
  // total size.
  auto r = workRequest("POST", url, body.dump());
  if (!r) return fail(r.error());
  r->BrowserHeaders = false;
  r->Headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}, {"User-Agent", "Qorvanex/7.5"}};
  r->Limit = env.replyLimit;
  auto resp = httpSend(client, *r);
  if (!resp) return fail(wrapError("birlashtirish serveriga ulanishda xatolik: %w", resp.error()));
  if (!is2xx(resp->Status)) return fail(httpStatusError("birlashtirish serveri HTTP %d qaytardi: %s", *resp));
  // A reply cut at the limit holds a broken PDF at best.
  if (resp->Cut)
    return fail(Error{std::string("birlashtirilgan PDF ma’lumoti kelmadi: javob ") + std::to_string(r->Limit) + " bayt chegarasiga yetdi",
                      ErrorKind::Cut, {}, nullptr});
  auto v = parseReplyJSON(resp->Body);
  MergeReply reply;
  // Any field that decodes wrongly, or a body that is not a JSON object, reports the raw body with
  // the refusal.
  if (!v.is_object() || !decodeReplyField(v, "MergedPdf", reply.MergedPdf) || !decodeReplyField(v, "Error", reply.Error))
    return fail(serviceReplyError("birlashtirish serveridan noto‘g‘ri javob", resp->Body));
  // The service's error is its own words: detail under the refusal's sentence, in one line.
  if (!trimSpace(reply.Error).empty()) return fail(serviceReplyError({}, reply.Error));
  auto encoded = trimSpace(reply.MergedPdf);
  if (encoded.empty()) return fail("birlashtirilgan PDF ma’lumoti kelmadi", ErrorKind::Refused);
  auto pdf = base64Decode(encoded);
  // A decode that yields no bytes fails in the same way as text that is not base64.
  if (!pdf || pdf->empty()) return fail("birlashtirilgan PDFni dekodlab bo‘lmadi", ErrorKind::Refused);
  if (!looksLikePDF(*pdf, "")) return fail("birlashtirish serveri PDF o‘rniga boshqa ma’lumot qaytardi", ErrorKind::Refused);
  return std::move(*pdf);
}
