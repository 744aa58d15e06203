// The Sejda client's reply readers over any body (input byte 0 picks the reader): the server id
// of the editor page, the upload's file token, the task id, the result page's download address,
// and the task object built from any text. No input crashes them; what they find has its form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/json_decode.h"
#include "editor/sejda_task.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0: {
      const std::string id = sejdaServerIdInPage(body);
      if (id.size() > 3) std::abort();
      for (char c : id)
        if (c < '0' || c > '9') std::abort();
      break;
    }
    case 1:
      if (auto t = extractSejdaFileToken(body); !t.empty() && body.find(t) == std::string_view::npos &&
                                                 body.find('"') == std::string_view::npos)
        std::abort();
      break;
    case 2: {
      const auto j = parseReplyJSON(body);
      if (auto id = sejdaTaskIdIn(body, j); !id.empty() && id.size() != 21) std::abort();
      break;
    }
    case 3: {
      const std::string url = sejdaDownloadURLInPage(body, "https://www.sejda.test");
      if (!url.empty() && (url.find("/api/tasks/") == std::string::npos || url.find("/download/") == std::string::npos))
        std::abort();
      break;
    }
    case 4: {
      pdfEditorOperation op;
      op.Kind = "replace";
      op.Text = std::string(body);
      op.Font = op.Color = op.FontID = op.Align = std::string(body.substr(0, 12));
      op.FontSize = double(data[0]);
      SejdaTaskInputs in;
      in.fileToken = std::string(body);
      (void)sejdaTaskBody(sejdaTaskJSON({op}, in));
      break;
    }
  }
  return 0;
}
