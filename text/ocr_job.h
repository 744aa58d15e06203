#pragma once
// The OCR job's background body and the pure pieces of its outcome. The loop gets everything it
// touches from outside (the client, a clock, the job's checkpoint and a poster of UI tasks), so
// it runs natively against the mocks; the UI side (ocr.cpp) supplies the real ones.
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "text/services.h"

// An identity session is refreshed before the next file once it is older than this.
inline constexpr std::chrono::seconds ocrSessionLife{2700};

// ocrProgress before file i of n: 10 + 80·i/n (integer division).
int ocrFileProgress(size_t i, size_t n);
// "--- " + base name + " ---\r\n" + the recognised text (untrimmed).
std::string ocrResultBlock(const std::string& path, const std::string& text);
// The blocks joined by "\r\n\r\n", every form feed then replaced by "\r\n".
std::string ocrFinalText(const std::vector<std::string>& blocks);
// The status after the job: "%d / %d fayldan matn olindi." with the failures appended, or the
// cancellation sentence when the job was cancelled.
std::string ocrFinishStatus(size_t blocks, size_t n, size_t failed, const std::string& lastFailure,
                            bool cancelled);

struct OCRJobOutcome {
  std::vector<std::string> Blocks;
  size_t Files{0};
  size_t Failed{0};
  std::string LastFailure;  // wording of the last failure; empty without one
};

// What the loop reports; each callback runs on the UI thread through Post.
struct OCRJobEvents {
  std::function<void(std::function<void()>)> Post;          // postUITask
  std::function<std::chrono::steady_clock::time_point()> Now;  // the session's clock
  std::function<Status()> Checkpoint;                        // workCheckpoint
  std::function<void(const std::string&)> RefreshToken;      // store and save the new token
  std::function<void(int, const std::string&)> Progress;     // percent and status before a file
  std::function<void(const Error&)> SessionFailed;           // the first session failed
  std::function<void(const OCRJobOutcome&)> Finished;        // after the loop, also after a stop
};

// The background task: opens the session (sign-up when refreshToken is empty), then sends each
// file in order, refreshing the session when it is older than ocrSessionLife.
void runOCRJob(ServiceClient client, std::stop_token ctx, std::string refreshToken,
               std::vector<std::string> files, const OCRJobEvents& ev);
