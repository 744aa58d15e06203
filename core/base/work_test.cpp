// The work controller: registration, cancellation of requests, pauses and checkpoints, and the
// edge of a job's body.
#include "core/base/work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/fake_window.h"
#include "tests/mock_http.h"

using namespace std::chrono_literals;

namespace {

struct WorkTest : ::testing::Test {
  void SetUp() override {
    finishWork();
    workHooks() = {};
  }
  void TearDown() override {
    finishWork();
    workHooks() = {};
  }
};

// A mock whose /stall reply sends a few bytes and then waits until the client goes away
// (or the test ends).
struct StallServer {
  std::atomic<bool> released{false};
  std::atomic<int> reached{0};
  MockHttpServer mock;  // last: stopped before the flags its reply thread reads
  StallServer() {
    mock.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      ++reached;
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        sink.write("x", 1);
        while (!released && sink.is_writable()) std::this_thread::sleep_for(5ms);
        sink.write("y", 1);
        sink.done();
        return true;
      });
    });
    mock.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    mock.start();
  }
  ~StallServer() { released = true; }
  void waitReached(int n) {
    while (reached < n) std::this_thread::sleep_for(2ms);
  }
};

}  // namespace

TEST_F(WorkTest, OneJobAtATime) {
  std::vector<std::string> inputs{"a.pdf", "b.pdf"};
  ASSERT_TRUE(startWork("PDF: Birlashtirish", inputs, "merge"));
  inputs.push_back("c.pdf");  // the job keeps its own copy
  std::stop_token first = workContext();
  EXPECT_FALSE(startWork("Transliteratsiya", {"x.docx"}, "compress"));
  {
    std::lock_guard lock(workMu);
    ASSERT_TRUE(workState);
    EXPECT_EQ(workState->title, "PDF: Birlashtirish");
    EXPECT_EQ(workState->mode, "merge");
    EXPECT_EQ(workState->inputs, (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_EQ(workState->currentFile, "");
  }
  EXPECT_TRUE(workContext() == first);
  trackWorkFile("b.pdf");
  {
    std::lock_guard lock(workMu);
    EXPECT_EQ(workState->currentFile, "b.pdf");
  }
  EXPECT_FALSE(finishWork());  // ran to its end
  trackWorkFile("ignored.pdf");  // no job: nothing happens
  EXPECT_FALSE(finishWork());    // nothing registered
  EXPECT_FALSE(workContext().stop_possible());
  ASSERT_TRUE(startWork("PDF OCR", {}));  // the next job gets a fresh token
  EXPECT_FALSE(workContext() == first);
}

TEST_F(WorkTest, StopCancelsTheJobWhichStaysRegistered) {
  std::vector<std::string> order;
  FakeWindow window;
  window.onRepaint = [&] { order.push_back("repaint"); };
  workHooks() = {.stopText = [&] { order.push_back("text"); },
                 .stopCheck = [&] { order.push_back(workCheckpoint() ? "check" : "check-after-cancel"); }};
  stopWork();  // nothing running: the hooks decide; nothing else happens
  EXPECT_EQ(order, (std::vector<std::string>{"text", "check", "repaint"}));
  EXPECT_TRUE(workCheckpoint());

  ASSERT_TRUE(startWork("Transliteratsiya", {"a.txt"}));
  EXPECT_TRUE(workCheckpoint());
  order.clear();
  stopWork();  // the job is cancelled between the text step and the check step
  EXPECT_EQ(order, (std::vector<std::string>{"text", "check-after-cancel", "repaint"}));
  auto cp = workCheckpoint();
  ASSERT_FALSE(cp);
  EXPECT_TRUE(cp.error().is(ErrorKind::Cancelled));
  EXPECT_FALSE(startWork("PDF OCR", {}));  // still registered until its end message
  std::stop_token ctx = workContext();
  EXPECT_TRUE(finishWork());
  EXPECT_TRUE(ctx.stop_requested());  // a cancelled token never comes back to life
  EXPECT_TRUE(workCheckpoint());
}

TEST_F(WorkTest, SleepEndsAtOnceOnCancellation) {
  ASSERT_TRUE(startWork("PDF: Siqish", {}));
  auto woke = std::async(std::launch::async, [] { workSleep(120s); });
  std::this_thread::sleep_for(50ms);
  stopWork();
  // A pause that the cancellation did not end goes on for two minutes: only it reaches the bound.
  EXPECT_EQ(woke.wait_for(60s), std::future_status::ready);
  finishWork();

  auto start = std::chrono::steady_clock::now();
  auto full = std::async(std::launch::async, [] { workSleep(300ms); });
  std::this_thread::sleep_for(20ms);
  stopWork();  // no job: the pause runs its course
  full.wait();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST_F(WorkTest, RequestsAreBoundToTheRegisteredJob) {
  StallServer s;
  auto bad = workRequest("GET", "file:///etc/passwd", std::nullopt);
  EXPECT_FALSE(bad);
  EXPECT_FALSE(workRequest("G T", s.mock.url("/ok"), std::nullopt));

  ASSERT_TRUE(startWork("PDF: Siqish", {}));
  auto req = workRequest("GET", s.mock.url("/stall"), std::nullopt);
  ASSERT_TRUE(req);
  auto inflight = std::async(std::launch::async, [&] { return httpSend({}, *req); });
  s.waitReached(1);
  stopWork();
  auto got = inflight.get();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().is(ErrorKind::Cancelled));

  // Built before the cancellation, sent after it: fails without reaching the server.
  auto late = httpSend({}, *req);
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(ErrorKind::Cancelled));
  EXPECT_EQ(s.reached, 1);
  EXPECT_TRUE(finishWork());

  // Built with no job registered: a later job's cancellation does not touch it.
  auto free = workRequest("GET", s.mock.url("/stall"), std::nullopt);
  ASSERT_TRUE(free);
  ASSERT_TRUE(startWork("PDF: Siqish", {}));
  auto background = std::async(std::launch::async, [&] { return httpSend({}, *free); });
  s.waitReached(2);
  stopWork();
  EXPECT_EQ(background.wait_for(200ms), std::future_status::timeout);
  s.released = true;
  auto bg = background.get();
  ASSERT_TRUE(bg) << bg.error().message();
  EXPECT_EQ(bg->Body, "xy");
}

TEST_F(WorkTest, NormalEndDoesNotAbortRequestsStillRunning) {
  StallServer s;
  ASSERT_TRUE(startWork("PDF: Birlashtirish", {}));
  auto req = workRequest("GET", s.mock.url("/stall"), std::nullopt);  // a thumbnail under the job
  ASSERT_TRUE(req);
  auto thumb = std::async(std::launch::async, [&] { return httpSend({}, *req); });
  s.waitReached(1);
  EXPECT_FALSE(finishWork());  // the job ran to its end
  EXPECT_EQ(thumb.wait_for(200ms), std::future_status::timeout);
  s.released = true;
  auto got = thumb.get();
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->Body, "xy");
}

// Whatever escapes a job's body becomes the job's failure, on the worker, with a message the user
// can read; a body that returns ends as it says. The job's own end message is the caller's.
TEST_F(WorkTest, AnExceptionInTheBodyBecomesTheJobsFailure) {
  const std::string noMemory =
      "Xotira yetmadi: kompyuterda bo‘sh xotira kam. Boshqa dasturlarni yopib, qayta urinib ko‘ring.";
  struct Case {
    const char* name;
    std::function<void()> body;
    std::optional<std::string> failure;  // none: failed is not called
  };
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, noMemory},
      {"a std::exception", [] { throw std::runtime_error("json.exception"); },
       "Dasturda kutilmagan xatolik yuz berdi. Qayta urinib ko‘ring.\n\n"
       "Texnik ma’lumot: json.exception"},
      {"not a std::exception", [] { throw 42; }, "Dasturda kutilmagan xatolik yuz berdi. Qayta urinib ko‘ring."},
      {"no exception", [] {}, std::nullopt},
  };
  for (bool ownThread : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ownThread ? ", on a thread" : ", under the double"));
      std::optional<FakeWindow> window;
      WindowSeam saved;
      if (ownThread) saved = setWindowSeam({});  // a real detached thread, as on Windows
      else window.emplace(true);
      // Shared with the task, which may outlive this iteration on its own thread.
      auto end = std::make_shared<std::promise<std::optional<std::string>>>();
      auto ran = std::make_shared<std::atomic<bool>>(false);
      runWork(
          [end, ran, body = c.body] {
            *ran = true;
            body();
            end->set_value(std::nullopt);
          },
          [end](const Error& e) { end->set_value(e.message()); });
      auto got = end->get_future();
      ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
      EXPECT_TRUE(*ran);
      EXPECT_EQ(got.get(), c.failure);
      if (ownThread) setWindowSeam(std::move(saved));
    }
  }
}

TEST_F(WorkTest, ATaskThatCannotStartFailsOnTheCallersThread) {
  WindowSeam s;
  s.runBackground = [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  WindowSeam saved = setWindowSeam(std::move(s));
  bool ran = false;
  std::optional<std::thread::id> failedOn;
  std::string message;
  runWork([&] { ran = true; },
          [&](const Error& e) {
            failedOn = std::this_thread::get_id();
            message = e.message();
          });
  setWindowSeam(std::move(saved));
  EXPECT_FALSE(ran);
  EXPECT_EQ(failedOn, std::this_thread::get_id());
  EXPECT_EQ(message, "Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi.");
}
