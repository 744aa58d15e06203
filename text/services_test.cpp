/*
 * Tests of the text-service client. The pure parsers and request pieces are checked against
 * tables. The network calls go to the local MockTextServices: the Services fixture points every
 * service setting at the mock in SetUp, and in TearDown it fails on any request the mock flagged
 * as a violation, then clears the overrides. The network tests cover the request bodies, every
 * failure with its message and friendlyServiceError sentence, the reply size limit, cancellation,
 * refused connections, where a token may go, TLS and redirects, the streamed OCR upload, and the
 * OCR session calls.
 */
#include "text/services.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/shared/wording.h"
#include "tests/mock_services.h"
#include "tests/test_env.h"

namespace {

// Each status picks its sentence by the kind the client gives it.
const std::string limitSentence(rateLimitSentence);
const std::string authSentence(unauthorizedSentence);
const std::string statusSentence(refusedSentence);

// Formats t as an HTTP date in GMT so a Retry-After header can name a moment instead of a number
// of seconds.
std::string httpDate(std::time_t t) {
  char buf[64];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

struct Services : ::testing::Test {
  // Each test starts from the mock's default replies; mock.reply replaces the reply of one route.
  MockTextServices mock;
  void SetUp() override { useMockTextEndpoints(mock); }
  void TearDown() override {
    EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
    setEndpointOverrides({});
  }
  // Copies the tokens the mock expects, so requests pass its header checks unless a test changes
  // them.
  ServiceClient client() {
    auto c = newServices(mock.expect.SpellToken);
    c.OCRToken = mock.expect.OCRToken;
    return c;
  }
};

}  // namespace

// The literal "" is text, while null, true, an empty list and an empty object yield none. A list
// holding a non-text element yields nothing at all, and a key whose value is not text is skipped
// in favour of a later listed key.
TEST(ServiceText, ExtractServiceText) {
  struct Case {
    const char* json;
    std::optional<std::string> want;
  } cases[] = {
      {R"("")", ""},
      {R"({"data":["bir","ikki"]})", "bir\nikki"},
      {R"({"result":{"text":"natija"}})", "natija"},
      {R"({"data":[1]})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
      {R"({"text":5,"result":"keyingi"})", "keyingi"},  // a key without text is passed over
      {R"({"pages":[{"fullText":"a"},{"text":"b"}]})", "a\nb"},
      {R"({"correctedText":"birinchi","text":"ikkinchi"})", "birinchi"},
      {R"(true)", std::nullopt},
      {R"(null)", std::nullopt},
  };
  // Every case is valid JSON, so the throwing parse is used here.
  for (const auto& c : cases) EXPECT_EQ(extractServiceText(nlohmann::json::parse(c.json)), c.want) << c.json;
}

// A missing success passes and "yes" counts as not false; only an explicit false is a refusal.
// Blanks around the text are kept, but a text of blanks alone is refused.
TEST(ServiceText, ParseSpell) {
  struct Case {
    const char* body;
    std::string want;  // the text, or "!" + the error
  } cases[] = {
      {R"({"success":true,"data":["bir","ikki"]})", "bir\nikki"},
      {R"({"success":"yes","text":"matn"})", "matn"},
      {R"({"text":"  bo‘shliq bilan "})", "  bo‘shliq bilan "},
      {R"({"success":false,"text":"matn"})", "!Imlo xizmati tekshiruvni rad etdi"},
      {R"({"data":[1]})", "!Imlo javobining shakli qo‘llab-quvvatlanmadi; asl matn saqlandi"},
      {R"({})", "!Imlo javobining shakli qo‘llab-quvvatlanmadi; asl matn saqlandi"},
      {R"({"text":"   "})", "!Imlo javobining shakli qo‘llab-quvvatlanmadi; asl matn saqlandi"},
      {R"(<html>)", "!Imlo xizmati JSON qaytarmadi"},
      {R"()", "!Imlo xizmati JSON qaytarmadi"},
  };
  for (const auto& c : cases) {
    auto r = parseSpell(c.body);
    EXPECT_EQ(r ? *r : "!" + r.error().message(), c.want) << c.body;
  }
}

// Key names are matched without regard to case ("SUCCESS", "HasErrors"), but success must be a
// JSON boolean: the string "true" gives the same error as a body that is not JSON. An unclosed
// mark stays as written, and a null correctedText falls back to inputText.
TEST(ServiceText, ParseGrammar) {
  struct Case {
    const char* body;
    std::string want;
  } cases[] = {
      {R"({"success":true,"hasErrors":true,"correctedText":"Men ~kitob~_kitobni_ o‘qidim"})", "Men kitobni o‘qidim"},
      {R"({"success":true,"correctedText":"a ~b~ c"})", "a ~b~ c"},
      {R"({"success":true,"correctedText":"~a~_b_~c~_d_ x_y ~"})", "bd x_y ~"},
      {R"({"success":true,"correctedText":"~a~_\\1$_"})", "\\1$"},  // the new wording taken literally
      {R"({"SUCCESS":true,"HasErrors":false,"correctedText":"","inputText":"asl matn"})", "asl matn"},
      {R"({"success":true,"hasErrors":true,"correctedText":"","inputText":"asl"})", "!Javobda tuzatilgan matn yo‘q"},
      // Nothing to correct is no error; a blank result is refused when it is applied.
      {R"({"success":true,"hasErrors":false,"correctedText":"","inputText":"  "})", "  "},
      {R"({"success":true,"hasErrors":false})", ""},
      {R"({"success":true,"correctedText":"~hammasi~__"})", ""},
      {R"({"success":false,"message":"band","error":""})", "!Grammatika tekshiruvi bajarilmadi: band"},
      {R"({"success":"true","correctedText":"x"})", "!Grammatika xizmati JSON qaytarmadi"},
      {R"(["x"])", "!Grammatika xizmati JSON qaytarmadi"},
      {R"(not json)", "!Grammatika xizmati JSON qaytarmadi"},
      {R"({"success":true,"correctedText":null,"inputText":"asl","extra":[1]})", "asl"},
  };
  for (const auto& c : cases) {
    auto r = parseGrammar(c.body);
    EXPECT_EQ(r ? *r : "!" + r.error().message(), c.want) << c.body;
  }
}

// Only an exact-case "Bearer " is stripped, so "bearer abc" gains a second prefix. In the Cyrillic
// file name, each UTF-8 byte and the space are percent-encoded and ".pdf" is kept.
TEST(ServiceText, RequestPieces) {
  EXPECT_EQ(spellAuthorization("abc"), "Bearer abc");
  EXPECT_EQ(spellAuthorization("Bearer    abc  "), "Bearer abc");
  EXPECT_EQ(spellAuthorization(" abc\t"), "Bearer abc");
  EXPECT_EQ(spellAuthorization("bearer abc"), "Bearer bearer abc");
  EXPECT_EQ(spellScript("salom dunyo"), "latin");
  EXPECT_EQ(spellScript("salom дunyo"), "cyrillic");
  EXPECT_EQ(spellScript("ҳ"), "cyrillic");  // U+04B3
  EXPECT_EQ(mimeParameter("filename", "hisobot.pdf"), "filename=hisobot.pdf");
  EXPECT_EQ(mimeParameter("filename", "yillik hisobot.pdf"), "filename=\"yillik hisobot.pdf\"");
  EXPECT_EQ(mimeParameter("filename", "a\"b\\c.pdf"), "filename=\"a\\\"b\\\\c.pdf\"");
  EXPECT_EQ(mimeParameter("filename", "отчёт 1.pdf"), "filename*=utf-8''%D0%BE%D1%82%D1%87%D1%91%D1%82%201.pdf");
  EXPECT_EQ(ocrFormHead("XB", "hisobot.pdf"),
            "--XB\r\nContent-Disposition: form-data; filename=hisobot.pdf; name=file\r\n"
            "Content-Type: application/pdf\r\n\r\n");
  EXPECT_EQ(ocrFormTail("XB"), "\r\n--XB\r\nContent-Disposition: form-data; name=lang\r\n\r\nuz\r\n--XB--\r\n");
  EXPECT_EQ(grammarMarkPattern, "~([^~]*)~_([^_]*)_");
}

// The delay is found through a wrapError chain as well; an error with no delay gives the 60 s
// default.
TEST(ServiceText, RetryDelay) {
  EXPECT_EQ(serviceRetryDelay(serviceLimitError(std::chrono::seconds(30))), std::chrono::seconds(30));
  EXPECT_EQ(serviceRetryDelay(wrapError("x: %w", serviceLimitError(std::chrono::seconds(7)))), std::chrono::seconds(7));
  EXPECT_EQ(serviceRetryDelay(Error{"boshqa"}), std::chrono::seconds(60));
  EXPECT_EQ(serviceLimitError(std::chrono::seconds(1)).message(), "So‘rov limiti (429)");
}

// The flag alone picks the key names: camelCase keys read as a refresh reply give the session
// error, as does an empty refresh token.
TEST(ServiceText, SessionReplies) {
  auto up = parseOCRSession(R"({"idToken":"i","refreshToken":"r"})", false);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->IDToken, "i");
  EXPECT_EQ(up->RefreshToken, "r");
  auto re = parseOCRSession(R"({"id_token":"i2","refresh_token":"r2"})", true);
  ASSERT_TRUE(re);
  EXPECT_EQ(re->IDToken, "i2");
  EXPECT_EQ(parseOCRSession(R"({"idToken":"i","refreshToken":"r"})", true).error().message(), "OCR sessiyasi yaratilmadi");
  EXPECT_EQ(parseOCRSession(R"({"idToken":"i","refreshToken":""})", false).error().message(), "OCR sessiyasi yaratilmadi");
  EXPECT_EQ(parseOCRSession(R"(["i"])", false).error().message(), "OCR avtorizatsiya javobi noto‘g‘ri");
  EXPECT_EQ(parseOCRSession("<html>", true).error().message(), "OCR avtorizatsiya javobi noto‘g‘ri");
}

// The spelling body has sorted keys, so "output" comes before "text", and the one Cyrillic letter
// in the text makes the script "cyrillic". The text goes as a one-element list, while the grammar
// body carries it as a plain string.
TEST_F(Services, SpellAndGrammarSendWhatTheServicesExpect) {
  mock.reply("spell", {200, R"({"success":true,"data":["to‘g‘ri","matn"]})"});
  auto c = client();
  c.SpellToken = "Bearer   " + mock.expect.SpellToken + "  ";  // sent with one "Bearer "
  auto s = c.Spell({}, "notog'ri мatn");
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(*s, "to‘g‘ri\nmatn");
  mock.reply("grammar", {200, R"({"success":true,"hasErrors":true,"correctedText":"Men ~kitob~_kitobni_ o‘qidim"})"});
  auto g = c.Grammar({}, "Men kitob o‘qidim");
  ASSERT_TRUE(g) << g.error().message();
  EXPECT_EQ(*g, "Men kitobni o‘qidim");
  auto seen = mock.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Body, R"({"output":"cyrillic","text":["notog'ri мatn"]})");
  EXPECT_EQ(seen[1].Body, R"({"text":"Men kitob o‘qidim"})");
}

// Every failure of a call, its message and the sentence the user reads.
TEST_F(Services, FailuresAndTheirWording) {
  // A Retry-After date ten minutes ahead must give a delay of about 600 s.
  auto in10min = httpDate(std::time(nullptr) + 600);
  struct Case {
    std::string service;
    MockReply reply;
    std::string message;
    std::string sentence;
    // -1 and other non-positive values skip the delay check.
    int delay{-1};  // seconds of a rate-limit error
  } cases[] = {
      {"spell", {401, "{}"}, "Kirish rad etildi. API tokenini xizmat sozlamalarida yangilang (401/403)", authSentence},
      {"grammar", {403, "{}"}, "Kirish rad etildi. API tokenini xizmat sozlamalarida yangilang (401/403)", authSentence},
      {"spell", {429, "{}", {{"Retry-After", "120"}}}, "So‘rov limiti (429)", limitSentence, 120},
      {"grammar", {429, "{}", {{"Retry-After", "0"}}}, "So‘rov limiti (429)", limitSentence, 60},
      {"grammar", {429, "{}", {{"Retry-After", "-5"}}}, "So‘rov limiti (429)", limitSentence, 60},
      {"grammar", {429, "{}", {{"Retry-After", "soon"}}}, "So‘rov limiti (429)", limitSentence, 60},
      {"grammar", {429, "{}", {{"Retry-After", in10min}}}, "So‘rov limiti (429)", limitSentence, 600},
      {"grammar", {429, "{}", {{"Retry-After", "Sun, 06 Nov 1994 08:49:37 GMT"}}}, "So‘rov limiti (429)", limitSentence, 60},
      {"spell", {429, "{}"}, "So‘rov limiti (429)", limitSentence, 60},
      {"spell", {500, "{}"}, "Xizmat HTTP 500 xatosini qaytardi", statusSentence},
      {"grammar", {503, "busy"}, "Xizmat HTTP 503 xatosini qaytardi", statusSentence},
      {"grammar", {407, ""}, "Xizmat HTTP 407 xatosini qaytardi", std::string(proxyAuthSentence)},
      {"spell", {200, "<html>"}, "Imlo xizmati JSON qaytarmadi", statusSentence},
      {"grammar", {200, "<html>"}, "Grammatika xizmati JSON qaytarmadi", statusSentence},
  };
  auto c = client();
  for (const auto& tc : cases) {
    mock.reply(tc.service, tc.reply);
    auto r = tc.service == "spell" ? c.Spell({}, "matn") : c.Grammar({}, "matn");
    ASSERT_FALSE(r) << tc.message;
    EXPECT_EQ(r.error().message(), tc.message);
    EXPECT_EQ(friendlyServiceError(r.error()), tc.sentence) << tc.message;
    // The date form is measured against the clock when the reply arrives, so a few seconds may
    // already be gone: 590 to 600 is accepted. A zero, negative, unreadable or past Retry-After
    // falls back to 60 s.
    if (tc.delay == 600) {
      auto d = serviceRetryDelay(r.error()).count();
      EXPECT_TRUE(d >= 590 && d <= 600) << d;
    } else if (tc.delay > 0) {
      EXPECT_EQ(serviceRetryDelay(r.error()).count(), tc.delay) << tc.reply.Headers.size();
    }
  }
}

// The limit is checked before the status: one byte over is refused with the same message for 200
// and 500.
TEST_F(Services, ReplySizeLimit) {
  EXPECT_EQ(newServices("").ReplyLimit, size_t(16) << 20);
  auto c = client();
  c.ReplyLimit = 100'000;  // the same rule on a lower limit
  // The 11 bytes of {"text":""} plus ReplyLimit - 11 letters make a body of exactly ReplyLimit
  // bytes, e.g. 100 000.
  std::string exact = R"({"text":")" + std::string(c.ReplyLimit - 11, 'a') + R"("})";
  ASSERT_EQ(exact.size(), c.ReplyLimit);
  mock.reply("spell", {200, exact});
  auto ok = c.Spell({}, "matn");
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->size(), c.ReplyLimit - 11);
  for (int status : {200, 500}) {
    mock.reply("spell", {status, exact + " "});
    auto big = c.Spell({}, "matn");
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message(), "Xizmat javobi juda katta");
  }
}

// The mock holds the reply for 30 s and the token stops after 150 ms. The error is of kind
// Cancelled but keeps the connection prefix in its message, and the user gets the cancelled
// sentence.
TEST_F(Services, SlowReplyIsCancelled) {
  mock.reply("grammar", {200, R"({"success":true,"correctedText":"x"})", {}, std::chrono::seconds(30)});
  std::stop_source stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    stop.request_stop();
  });
  auto r = client().Grammar(stop.get_token(), "matn");
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
  EXPECT_TRUE(r.error().message().starts_with("Xizmatga ulanish imkonsiz: ")) << r.error().message();
  EXPECT_EQ(friendlyServiceError(r.error()), cancelledSentence);
}

TEST_F(Services, NoConnection) {
  setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}, {"grammar.origin", "http://127.0.0.1:1"}});
  auto r = newServices("").Grammar({}, "matn");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message().starts_with("Xizmatga ulanish imkonsiz: ")) << r.error().message();
  EXPECT_EQ(friendlyServiceError(r.error()), offlineSentence);
}

// The mock's plain-http base is not trusted here, so each call that carries a token or key fails
// before anything is sent. Grammar reaches the same untrusted address and succeeds because it
// sends no token.
TEST_F(Services, TokensGoOnlyOverHttpsOrToTrustedHosts) {
  auto overrides = std::vector<std::pair<std::string, std::string>>{
      {"spell.origin", mock.base()},         {"grammar.origin", mock.base()},
      {"ocr.upload_host", mock.base()},      {"ocr.identity_signup_base", mock.base()},
      {"ocr.identity_api_key", "k"},
  };
  setEndpointOverrides(overrides);  // 127.0.0.1 not trusted: plain http is not the service's own
  TempDir dir;
  std::string pdf = dir.path() + "/a.pdf";
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4\n%%EOF\n"));
  auto c = client();
  EXPECT_FALSE(c.Spell({}, "matn"));
  EXPECT_FALSE(c.OCR({}, pdf));
  EXPECT_FALSE(c.OCRSession({}, ""));
  EXPECT_EQ(mock.seen().size(), 0u);
  EXPECT_TRUE(c.Grammar({}, "matn"));  // sends no token
}

// The mock's certificate is unknown until CAFile names its authority: the first call fails with
// the TLS sentence and the second succeeds.
TEST(ServicesTLS, HttpsWithTheServiceCertificate) {
  if (!MockHttpServer::tlsAvailable()) GTEST_SKIP();
  MockTextServices mock(true);
  useMockTextEndpoints(mock);
  setEndpointOverrides({{"spell.origin", mock.base()}, {"spell.user_id", mock.expect.UserID}});  // nothing trusted
  auto c = newServices(mock.expect.SpellToken);
  auto untrusted = c.Spell({}, "matn");
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(friendlyServiceError(untrusted.error()), tlsSentence) << untrusted.error().message();
  c.HTTP.CAFile = mock.http().caFile();
  auto ok = c.Spell({}, "matn");
  EXPECT_TRUE(ok) << ok.error().message();
  // A redirect from https to plain http would carry the token in the clear.
  mock.http().server().Post("/api/v1/moved/correct", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", "http://localhost:1/api/v1/correct");
  });
  c.SpellBase = mock.base() + "/api/v1/moved";
  auto moved = c.Spell({}, "matn");
  ASSERT_FALSE(moved);
  EXPECT_NE(moved.error().message().find("yo‘naltirish rad etildi"), std::string::npos) << moved.error().message();
  EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
  setEndpointOverrides({});
}

// The file is over 300 000 bytes, more than the pipe's 256 KiB capacity, so it cannot sit in the
// pipe whole. The mock must see exactly two form parts, the file and "lang", with the file's bytes
// intact in either part.
TEST_F(Services, OCRUpload) {
  TempDir dir;
  std::string pdf = dir.path() + "/hisobot.pdf";
  std::string bytes = "%PDF-1.4\n" + std::string(300'000, 'x') + "\n%%EOF\n";
  ASSERT_TRUE(writeFile(pdf, bytes));
  auto c = client();
  auto r = c.OCR({}, pdf);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, "sahifa matni");
  auto seen = mock.seen();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].Parts.size(), 2u);
  EXPECT_TRUE(seen[0].Parts[0].second == bytes || seen[0].Parts[1].second == bytes);

  // An empty message means the call must succeed; pages join their texts, and an empty "text" is a
  // valid empty result.
  struct Case {
    MockReply reply;
    std::string message;
  } replies[] = {
      {{200, R"({"pages":[{"text":"1"},{"text":"2"}]})"}, ""},
      {{200, R"({"text":""})"}, ""},
      {{200, "<html>"}, "OCR xizmati JSON qaytarmadi"},
      {{200, R"({"status":"ok"})"}, "OCR javobida matn topilmadi"},
      {{401, "{}"}, "Kirish rad etildi. API tokenini xizmat sozlamalarida yangilang (401/403)"},
  };
  for (const auto& tc : replies) {
    mock.reply("ocr", tc.reply);
    auto got = c.OCR({}, pdf);
    EXPECT_EQ(got ? "" : got.error().message(), tc.message) << tc.reply.Body;
  }
}

// A four-byte "%PDF" fails the five-byte magic read, a sparse file one byte over the limit fails
// the size check, and a missing file fails to open. None of them reaches the OCR route.
TEST_F(Services, OCRRefusesBeforeSending) {
  TempDir dir;
  std::string shortFile = dir.path() + "/kichik.pdf";
  ASSERT_TRUE(writeFile(shortFile, "%PDF"));
  std::string big = dir.path() + "/katta.pdf";
  {
    std::ofstream f(toPath(big), std::ios::binary);
    f << "%PDF-";
  }
  std::filesystem::resize_file(toPath(big), ocrFileLimit + 1);
  auto c = client();
  auto a = c.OCR({}, shortFile);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "OCR uchun haqiqiy PDF faylini tanlang");
  EXPECT_EQ(friendlyServiceError(a.error()), a.error().message());  // the client's own words
  auto b = c.OCR({}, big);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().message(), "OCR uchun fayl 50 MB dan oshmasin");
  EXPECT_EQ(friendlyServiceError(b.error()), b.error().message());
  EXPECT_FALSE(c.OCR({}, dir.path() + "/yoq.pdf"));
  EXPECT_EQ(mock.count("ocr"), 0u);

  // Exactly the limit goes out (a lowered one: the same rule, less to send).
  EXPECT_EQ(c.OCRFileLimit, uint64_t(50) << 20);
  c.OCRFileLimit = 100'000;
  std::filesystem::resize_file(toPath(big), c.OCRFileLimit + 1);
  auto over = c.OCR({}, big);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "OCR uchun fayl 50 MB dan oshmasin");
  std::filesystem::resize_file(toPath(big), c.OCRFileLimit);
  mock.reply("ocr", {200, R"({"text":"katta"})"});
  auto ok = c.OCR({}, big);
  EXPECT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(mock.count("ocr"), 1u);
}

// Sign-up and refresh use the mock's default replies; a camelCase reply on the refresh route is
// refused. The counts are two sign-ups (the first and the rate-limited one) and two refreshes (the
// good one and the camelCase one).
TEST_F(Services, OCRSessionSignUpAndRefresh) {
  auto c = client();
  auto up = c.OCRSession({}, "");
  ASSERT_TRUE(up) << up.error().message();
  EXPECT_EQ(up->IDToken, "ocr-id-token");
  EXPECT_EQ(up->RefreshToken, "refresh-1");
  auto re = c.OCRSession({}, up->RefreshToken);
  ASSERT_TRUE(re) << re.error().message();
  EXPECT_EQ(re->IDToken, "ocr-id-token-2");
  mock.reply("token", {200, R"({"idToken":"i","refreshToken":"r"})"});
  auto camel = c.OCRSession({}, "refresh-1");
  ASSERT_FALSE(camel);
  EXPECT_EQ(camel.error().message(), "OCR sessiyasi yaratilmadi");
  mock.reply("signup", {429, "{}", {{"Retry-After", "30"}}});
  auto limited = c.OCRSession({}, "");
  ASSERT_FALSE(limited);
  EXPECT_EQ(serviceRetryDelay(limited.error()), std::chrono::seconds(30));
  EXPECT_EQ(mock.count("signup"), 2u);
  EXPECT_EQ(mock.count("token"), 2u);
}
