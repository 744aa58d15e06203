// The reply parsers of the PDF web clients over any body (input byte 0 picks the parser):
// PDF24's upload and job replies, PNG2PDF's upload and status replies, Folvex's upload reply and
// result search, the shared JSON lookup and the PDF check. No input crashes them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/services/folvex.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/pdfreply.h"
#include "pdf/services/png2pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0:
      (void)parsePDF24UploadInfo(body);
      break;
    case 1:
      if (auto id = parsePDF24JobID(body); id && id->empty()) std::abort();
      break;
    case 2:
      (void)parsePNG2PDFUpload(body, (data[0] & 0x80) ? "known-session" : "");
      break;
    case 3:
      (void)decodePNG2PDFStatus(body);
      break;
    case 4:
      (void)extractFolvexTmpName(body);
      break;
    case 5: {
      (void)looksLikePDF(body, (data[0] & 0x80) ? "application/pdf" : "");
      auto j = nlohmann::json::parse(body, nullptr, false);
      if (j.is_discarded()) break;
      std::vector<std::string> strings;
      collectFolvexStrings(j, strings);
      (void)findJSONStringPDF(j);
      (void)findJSONValue(j, "download_url");
      break;
    }
  }
  return 0;
}
