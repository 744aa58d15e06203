// Proves the toolchain end to end in both builds: each library the program relies on is
// linked and behaves as the code expects.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <sodium.h>
#include <utf8proc.h>
#include <zip.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/base/error.h"
#include "core/base/utf.h"

namespace {
size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}
}  // namespace

TEST(PlatformSmoke, CurlTalksToLoopbackServer) {
  httplib::Server server;
  server.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("salom " + req.get_header_value("X-Probe"), "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread t([&] { server.listen_after_bind(); });

  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string body;
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/hello";
  curl_slist* headers = curl_slist_append(nullptr, "X-Probe: dunyo");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  server.stop();
  t.join();
  EXPECT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "salom dunyo");
}

TEST(PlatformSmoke, Re2MatchesUnicodeLetters) {
  RE2 word(R"((\pL+))");
  ASSERT_TRUE(word.ok());
  std::string got;
  EXPECT_TRUE(RE2::PartialMatch("123 Ўзбекистон!", word, &got));
  EXPECT_EQ(got, "Ўзбекистон");
  EXPECT_FALSE(RE2::FullMatch("12 34", R"(\pL+)"));
}

TEST(PlatformSmoke, Utf8procMapsCase) {
  EXPECT_EQ(utf8proc_toupper(U'ғ'), U'Ғ');
  EXPECT_EQ(utf8proc_tolower(U'Ў'), U'ў');
  EXPECT_EQ(utf8proc_category(U'ʻ'), UTF8PROC_CATEGORY_LM);
}

TEST(PlatformSmoke, LibzipRoundTripInMemory) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  ASSERT_NE(src, nullptr);
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  static const char text[] = "<w:t>Salom</w:t>";
  zip_source_t* entry = zip_source_buffer(za, text, sizeof text - 1, 0);
  ASSERT_GE(zip_file_add(za, "word/document.xml", entry, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(za), 0);

  ASSERT_EQ(zip_source_open(src), 0);
  zip_source_seek(src, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string bytes(static_cast<size_t>(size), '\0');
  ASSERT_EQ(zip_source_read(src, bytes.data(), size), size);
  zip_source_close(src);
  zip_source_free(src);
  EXPECT_EQ(bytes.substr(0, 2), "PK");

  zip_source_t* in = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* rd = zip_open_from_source(in, ZIP_RDONLY, &err);
  ASSERT_NE(rd, nullptr);
  zip_file_t* f = zip_fopen(rd, "word/document.xml", 0);
  ASSERT_NE(f, nullptr);
  char back[64] = {};
  EXPECT_EQ(zip_fread(f, back, sizeof back), static_cast<zip_int64_t>(sizeof text - 1));
  zip_fclose(f);
  zip_close(rd);
  EXPECT_STREQ(back, text);
}

TEST(PlatformSmoke, SodiumHashesAndVerifiesSignatures) {
  ASSERT_GE(sodium_init(), 0);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>("abc"), 3);
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
  crypto_sign_keypair(pk, sk);
  const unsigned char msg[] = "Dokvela.exe";
  crypto_sign_detached(sig, nullptr, msg, sizeof msg, sk);
  EXPECT_EQ(crypto_sign_verify_detached(sig, msg, sizeof msg, pk), 0);
  sig[0] ^= 1;
  EXPECT_NE(crypto_sign_verify_detached(sig, msg, sizeof msg, pk), 0);
}

TEST(PlatformSmoke, JsonKeepsKeyOrder) {
  nlohmann::ordered_json j;
  j["theme"] = "System";
  j["auto_update"] = true;
  j["default_direction"] = "lattocyr";
  std::string text = j.dump(2);
  auto back = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto& [k, v] : back.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"theme", "auto_update", "default_direction"}));
  EXPECT_EQ(back.dump(2), text);
}

TEST(PlatformSmoke, Utf16NeverFails) {
  EXPECT_EQ(fromUTF16(toUTF16("O‘zbek ўғқҳ 😀")), "O‘zbek ўғқҳ 😀");
  EXPECT_EQ(fromUTF16(toUTF16("a\xff" "b")), "a\xEF\xBF\xBD" "b");
  std::u16string lone{u'x', static_cast<char16_t>(0xD800)};
  EXPECT_EQ(fromUTF16(lone), "x\xEF\xBF\xBD");
}

TEST(PlatformSmoke, ErrorsWrapTheirCause) {
  Error inner{"So‘rov limiti (429)", ErrorKind::RateLimit, std::chrono::seconds(3), nullptr};
  Error outer = wrapError("hisobot.docx faylida xatolik: %w", inner);
  EXPECT_EQ(outer.message(), "hisobot.docx faylida xatolik: So‘rov limiti (429)");
  EXPECT_TRUE(outer.is(ErrorKind::RateLimit));
  EXPECT_EQ(outer.root().Message, "So‘rov limiti (429)");
}
