/*
 * Runs the OCR job off the UI thread and shapes its outcome. runOCRJob opens a session, then for
 * each file passes the checkpoint, posts progress, renews a session older than ocrSessionLife and
 * uploads. Every report reaches the UI only through ev.Post, and one OCRJobOutcome is posted at
 * the end. The pure helpers give the progress percent, a file's block, the joined text and the
 * status sentence.
 */
#include "text/ocr_job.h"

#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/shared/wording.h"

// n == 0 returns 10 rather than dividing by zero. Otherwise 80·i/n is integer division, so file 2
// of 3 gives 10 + 160/3 = 63.
int ocrFileProgress(size_t i, size_t n) {
  if (n == 0) return 10;
  return static_cast<int>(10 + 80 * i / n);
}

std::string ocrResultBlock(const std::string& path, const std::string& text) {
  return "--- " + pathBaseName(path) + " ---\r\n" + text;
}

std::string ocrFinalText(const std::vector<std::string>& blocks) {
  std::string joined;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i) joined += "\r\n\r\n";
    joined += blocks[i];
  }
  std::string out;
  out.reserve(joined.size());
  for (char c : joined) {
    if (c == '\f') out += "\r\n";
    else out += c;
  }
  return out;
}

std::string ocrFinishStatus(size_t blocks, size_t n, size_t failed, const std::string& lastFailure,
                            bool cancelled) {
  if (cancelled) return "OCR bekor qilindi. Oldin tugagan natijalar saqlab qolindi.";
  std::string s = std::to_string(blocks) + " / " + std::to_string(n) + " fayldan matn olindi.";
  if (failed > 0) s += " " + std::to_string(failed) + " ta fayl bajarilmadi. " + lastFailure;
  return s;
}

void runOCRJob(ServiceClient client, std::stop_token ctx, std::string refreshToken,
               std::vector<std::string> files, const OCRJobEvents& ev) {
  auto session = client.OCRSession(ctx, refreshToken);
  if (!session) {
    ev.Post([ev, err = session.error()] { ev.SessionFailed(err); });
    return;
  }
  auto opened = ev.Now();
  // Captured by reference, so later uploads use the new ID token, later renewals use the new
  // refresh token, and the session's age restarts. The first session passes through here too, so
  // its token is posted before any progress.
  auto renew = [&](const OCRSessionTokens& t) {
    client.OCRToken = t.IDToken;
    refreshToken = t.RefreshToken;
    opened = ev.Now();
    ev.Post([ev, token = t.RefreshToken] { ev.RefreshToken(token); });
  };
  renew(*session);

  OCRJobOutcome out;
  out.Files = files.size();
  const size_t n = files.size();
  for (size_t i = 0; i < n; ++i) {
    if (!ev.Checkpoint()) break;
    const std::string& path = files[i];
    ev.Post([ev, p = ocrFileProgress(i, n), s = std::to_string(i + 1) + " / " + std::to_string(n) + ": " + pathBaseName(path)] {
      ev.Progress(p, s);
    });
    if (ev.Now() - opened > ocrSessionLife) {
      auto again = client.OCRSession(ctx, refreshToken);
      if (!again) {
        // The file in hand and every file after it count as failed: failing at i = 1 of 3 adds 2.
        out.Failed += n - i;
        out.LastFailure = friendlyServiceError(again.error());
        break;
      }
      renew(*again);
    }
    auto text = client.OCR(ctx, path);
    // A stop during the upload drops that file without counting it. Finished is still posted after
    // the loop.
    if (ctx.stop_requested()) break;
    if (!text) {
      ++out.Failed;
      out.LastFailure = friendlyServiceError(text.error());
    } else if (trimSpace(*text).empty()) {
      ++out.Failed;
      out.LastFailure = "Tanlangan PDFda matn aniqlanmadi.";
    } else {
      out.Blocks.push_back(ocrResultBlock(path, *text));
    }
  }
  ev.Post([ev, out = std::move(out)] { ev.Finished(out); });
}
