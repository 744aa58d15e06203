#include "core/shared/wording.h"

#include <gtest/gtest.h>

namespace {
const char* limitSentence = "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.";
const char* authSentence = "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring.";
const char* sizeSentence = "Fayl hajmi 50 MB dan oshmasin.";
const char* pdfSentence = "PDF faylini tanlang.";
const char* tlsSentence = "Xavfsiz ulanish o‘rnatilmadi. Keyinroq qayta urinib ko‘ring.";
const char* genericSentence = "Amal bajarilmadi. Internet ulanishini tekshirib, qayta urinib ko‘ring.";
}  // namespace

TEST(Compact, OneLineCutAtSevenHundredBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  {\"error\":\n\"bad\"}\r\n", "{\"error\": \"bad\"}"},
      {"a\r\nb", "a  b"},
      {"\xC2\xA0 xato \xE3\x80\x80", "xato"},
      {"", ""},
      {std::string(700, 'x'), std::string(700, 'x')},
      {std::string(701, 'x'), std::string(700, 'x') + "..."},
      {" " + std::string(700, 'y') + "\n", std::string(700, 'y')},
      // bytes, not characters: a two-byte letter may be cut
      {std::string(698, 'z') + "ў", std::string(698, 'z') + "ў"},
      {std::string(699, 'z') + "ў", std::string(699, 'z') + "\xD1" + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(c.in), c.out) << c.in.substr(0, 40);
}

TEST(FriendlyServiceError, FirstMatchingRow) {
  struct Case {
    const char* message;
    const char* sentence;
  } cases[] = {
      {"So‘rov limiti (429)", limitSentence},
      {"HTTP 403: daily QUOTA exceeded", limitSentence},
      {"Rate LIMIT", limitSentence},
      {"HTTP 401 Unauthorized", authSentence},
      {"server: 403", authSentence},
      {"Fayl 50 MB dan katta", sizeSentence},
      {"Iltimos, PDF faylini yuklang", pdfSentence},
      {"SSL Certificate problem: unable to get local issuer", tlsSentence},
      {"TLS handshake failed", tlsSentence},
      {"", genericSentence},
      {"connection refused", genericSentence},
  };
  for (const auto& c : cases) EXPECT_EQ(friendlyServiceError(Error{c.message}), c.sentence) << c.message;

  Result<int> ok = 5;
  EXPECT_EQ(friendlyServiceError(ok), "");
  Result<int> bad = fail("quota");
  EXPECT_EQ(friendlyServiceError(bad), limitSentence);
}

TEST(SafeSystemError, HidesAddressesAndServices) {
  std::vector<std::string> hosts = {"Speller.Example.UZ", "grammar.example.uz", "tavrexa.example"};
  struct Case {
    const char* text;
    const char* shown;  // nullptr: unchanged
  } cases[] = {
      {"Xato: https://api.example.com/v1 javob bermadi", genericSentence},
      {"GET http://x/ 429", limitSentence},
      {"speller.example.uz: 401", authSentence},
      {"GRAMMAR.example.uz bilan ulanib bo‘lmadi", genericSentence},
      {"Tavrexa.Example rad etdi", genericSentence},
      {"API Token noto‘g‘ri", genericSentence},
      {"PDF24 xatosi", genericSentence},
      {"Sejda: 50 MB", sizeSentence},
      {"Fayl topilmadi: C:\\Hujjatlar\\Hisobot.DOCX", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safeSystemError(c.text, hosts), c.shown ? c.shown : c.text) << c.text;
}

TEST(SafeSystemError, BlankHostMarksNothing) {
  // A service whose address is not set has an empty host; it must not hide every text.
  EXPECT_EQ(safeSystemError("Fayl saqlanmadi", {"", "  ", "grammar.example.uz"}), "Fayl saqlanmadi");
  wordingHooks().hosts = [] { return std::vector<std::string>{"", "speller.example.uz"}; };
  EXPECT_EQ(safeSystemError("Fayl saqlanmadi"), "Fayl saqlanmadi");
  EXPECT_EQ(safeSystemError("speller.example.uz: 500"), genericSentence);
  wordingHooks() = {};
  EXPECT_EQ(safeSystemError("speller.example.uz: 500"), "speller.example.uz: 500");
}

TEST(FindString, KeysIgnoreCaseNestingAndTypes) {
  auto j = nlohmann::json::parse(R"({
    "status": "ok",
    "data": [ {"other": 1}, {"meta": {"JOBID": "  job-42 \n"}} ]
  })");
  EXPECT_EQ(findString(j, {"jobId"}), "job-42");
  EXPECT_EQ(findString(j, {"missing"}), "");
  EXPECT_EQ(findString(j, {"STATUS"}), "ok");

  // A blank text or a non-text under the key is not an answer, but a non-text is searched.
  j = nlohmann::json::parse(R"({"url": "  ", "URL": {"url": "https://d/x.pdf"}})");
  EXPECT_EQ(findString(j, {"url"}), "https://d/x.pdf");
  j = nlohmann::json::parse(R"({"a": {"id": 5}, "b": [null, true, {"id": ["x", {"Id": "y"}]}]})");
  EXPECT_EQ(findString(j, {"id"}), "y");
  // The first of several names that holds a text, in array order.
  j = nlohmann::json::parse(R"([{"file": "f1"}, {"name": "n2"}])");
  EXPECT_EQ(findString(j, {"name", "file"}), "f1");
  for (auto text : {R"("jobId")", "null", "3", "[]", "{}"})
    EXPECT_EQ(findString(nlohmann::json::parse(text), {"jobId"}), "") << text;

  auto oj = nlohmann::ordered_json::parse(R"({"Task": {"Server": "s1"}})");
  EXPECT_EQ(findString(oj, {"server"}), "s1");
}
