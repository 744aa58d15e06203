#include "core/shared/wording.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"

namespace {
const char* limitSentence = "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.";
const char* authSentence = "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring.";
const char* sizeSentence = "Fayl hajmi 50 MB dan oshmasin.";
const char* pdfSentence = "PDF faylini tanlang.";
const char* tlsSentence = "Xavfsiz ulanish o‘rnatilmadi. Keyinroq qayta urinib ko‘ring.";
const char* genericSentence = "Amal bajarilmadi. Internet ulanishini tekshirib, qayta urinib ko‘ring.";
}  // namespace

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
  // The services' own hosts come from their addresses; grammar's is not set here.
  setEndpointOverrides({{"spell.origin", "https://Speller.example.uz/"}, {"tavrexa.site_root", "https://tavrexa.example"}});
  EXPECT_EQ(safeSystemError("Fayl saqlanmadi"), "Fayl saqlanmadi");
  EXPECT_EQ(safeSystemError("speller.example.uz: 500"), genericSentence);
  EXPECT_EQ(safeSystemError("TAVREXA.example: reset"), genericSentence);
  setEndpointOverrides({});
  EXPECT_EQ(safeSystemError("speller.example.uz: 500"), "speller.example.uz: 500");
}


// One cause, one sentence, whichever tool failed: the box of a server that could not be reached
// or of a service this build lacks says so; any other failure keeps its own text.
TEST(FailureWording, TheCauseDecidesNotTheText) {
  const Error offline{"rasm.png yuklanmadi: HTTP so‘rov bajarilmadi: Could not resolve host: limit.uz",
                      ErrorKind::Offline};
  const Error notSetUp{"Folvex xizmati sozlanmagan", ErrorKind::NotConfigured};
  const Error failed{"hujjat.pdf siqilmadi: HTTP 500"};
  const Error wrapped = wrapPrefixed("a.docx", " faylida xatolik: ", offline);
  struct Case {
    const char* name;
    Error error;
    ErrorKind cause;
    std::string box, friendly;
  } cases[] = {
      {"offline", offline, ErrorKind::Offline, genericSentence, genericSentence},
      {"offline, wrapped", wrapped, ErrorKind::Offline, genericSentence, genericSentence},
      {"not set up", notSetUp, ErrorKind::NotConfigured, std::string(notConfiguredSentence),
       std::string(notConfiguredSentence)},
      {"failed", failed, ErrorKind::Generic, failed.message(), genericSentence},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureCause(c.error), c.cause) << c.name;
    EXPECT_EQ(failureBoxText(c.error.message(), failureCause(c.error)), c.box) << c.name;
    EXPECT_EQ(friendlyServiceError(c.error), c.friendly) << c.name;
  }
  EXPECT_EQ(failureStatus("Rasmlarni PDF qilish vaqtida xatolik yuz berdi.", ErrorKind::Offline),
            "Rasmlarni PDF qilish vaqtida xatolik yuz berdi.");
}
