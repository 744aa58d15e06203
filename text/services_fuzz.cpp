// The reply parsers of the text services over any body (input byte 0 picks the parser): the
// spelling, grammar and OCR-session replies, the Tavrexa and service-text readers, and the
// document service's reply. A parser fails with an error or gives what its contract says.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/strings.h"
#include "text/docservice.h"
#include "text/services.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A reply may name a result address, which the document service's reader fetches: every
  // request goes to a closed port on this machine instead.
  for (const char* v : {"all_proxy", "ALL_PROXY", "http_proxy", "https_proxy", "HTTPS_PROXY"}) setenv(v, "http://127.0.0.1:9", 1);
  for (const char* v : {"no_proxy", "NO_PROXY"}) unsetenv(v);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  auto blank = [](const std::string& s) { return trimSpace(s).empty(); };
  switch (data[0] % 6) {
    case 0:
      if (auto r = parseSpell(body); r && blank(*r)) std::abort();
      break;
    case 1:
      // The result is made of the reply's own strings: never longer than the reply.
      if (auto r = parseGrammar(body); r && r->size() > body.size()) std::abort();
      break;
    case 2:
      if (auto r = parseOCRSession(body, data[0] & 0x80); r && (r->IDToken.empty() || r->RefreshToken.empty())) std::abort();
      break;
    case 3:
    case 4: {
      auto j = nlohmann::json::parse(body, nullptr, false);
      if (j.is_discarded()) break;
      if (data[0] % 6 == 3)
        (void)tavrexaResult(j);
      else
        (void)extractServiceText(j);
      break;
    }
    case 5: {
      static const char* types[] = {"application/json", "text/html", "application/octet-stream", ""};
      if (auto r = parseAPIResponse(body, types[(data[0] >> 6) & 3], "", 200, "https://docs.example/api/"); r && r->empty())
        std::abort();
      break;
    }
  }
  return 0;
}
