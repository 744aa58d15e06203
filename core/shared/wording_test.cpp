/*
 * Checks the error wording from the outside: friendlyServiceError picks a sentence by kind,
 * errorBoxText builds the heading, sentence and detail, safeSystemError hides addresses, host
 * names and temporary file suffixes, and failureCause and failureStatus choose the cause and the
 * status line. serviceHosts reads its host list from the endpoint settings. The tests that depend
 * on it therefore set those settings first with setEndpointOverrides. The settings test ends by
 * setting them back to empty, so it leaves no configured host behind.
 */
#include "core/shared/wording.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "core/base/http.h"
#include "core/base/work.h"

namespace {
// Builds the tail that errorBoxText puts under a sentence: a blank line, technicalDetailLabel,
// then the words. For example, detail("Not a zip archive") is "\n\n" followed by the label and
// "Not a zip archive".
std::string detail(std::string_view words) { return "\n\n" + std::string(technicalDetailLabel) + std::string(words); }
}  // namespace

// The kind decides, never a word of the text: texts that hold "PDF faylini", "limit", "429",
// "50 MB", "TLS" or a service's name pick no sentence; a Generic error is its own words.
TEST(FriendlyServiceError, TheKindDecidesNotTheText) {
  // Each case pairs an error with the exact text friendlyServiceError must return. Generic cases
  // expect the message itself after safeSystemError, which is why the case with an https address
  // expects only "…" in its place.
  struct Case {
    Error error;
    std::string_view sentence;
  } cases[] = {
      {{"Sejda tahrirlangan PDF faylini yuklab bo‘lmadi"}, "Sejda tahrirlangan PDF faylini yuklab bo‘lmadi"},
      {{"Sejda natija yuklash manzili 4 daqiqada topilmadi"}, "Sejda natija yuklash manzili 4 daqiqada topilmadi"},
      {{"HTTP 403: daily QUOTA exceeded, 429, 50 MB, TLS"}, "HTTP 403: daily QUOTA exceeded, 429, 50 MB, TLS"},
      {{"tarmoq xatosi: https://png2pdf.com/upload"}, "tarmoq xatosi: …"},
      {{"Sejda upload HTTP 413: Request Entity Too Large", ErrorKind::TooLarge}, tooLargeSentence},
      {{"So‘rov limiti (429)", ErrorKind::RateLimit}, rateLimitSentence},
      {{"Kirish rad etildi (401/403)", ErrorKind::Unauthorized}, unauthorizedSentence},
      {httpStatusError("Xizmat HTTP %d xatosini qaytardi", 407, "Proxy Authentication Required"), proxyAuthSentence},
      {{"start HTTP 500: busy", ErrorKind::Refused}, refusedSentence},
      {{"HTTP so‘rov bajarilmadi: SSL certificate problem", ErrorKind::TLS}, tlsSentence},
      {{"HTTP so‘rov bajarilmadi: Could not resolve host: limit.uz", ErrorKind::Offline}, offlineSentence},
      {{"Folvex xizmati sozlanmagan", ErrorKind::NotConfigured}, notConfiguredSentence},
      {{"javob 100 MB dan katta", ErrorKind::Cut}, cutSentence},
      {{"dastur ishlash vaqti tugadi: powershell.exe", ErrorKind::TimedOut}, timedOutSentence},
      {cancelledError(), cancelledSentence},
      {{"x", ErrorKind::Unexpected}, unexpectedErrorSentence},
      // Wrapped, the kind stays; NotConfigured anywhere in the chain decides.
      {wrapPrefixed("rasm.png", ": ", Error{"resolve", ErrorKind::Offline}), offlineSentence},
      {Error{"ikkalasi", ErrorKind::Offline, {}, std::make_shared<const Error>(Error{"yo‘q", ErrorKind::NotConfigured})},
       notConfiguredSentence},
      // A plain error over a kind keeps the inner one.
      {Error{"PDF → Word bajarilmadi", ErrorKind::Generic, {}, std::make_shared<const Error>(Error{"413", ErrorKind::TooLarge})},
       tooLargeSentence},
  };
  // The streamed message puts the failing error's own words into the assertion output, so a broken
  // row can be found among the many.
  for (const auto& c : cases) EXPECT_EQ(friendlyServiceError(c.error), c.sentence) << c.error.message();
  // The limit and the refusal read as the wording table gives them, letter for letter.
  EXPECT_EQ(rateLimitSentence, "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.");
  EXPECT_EQ(unauthorizedSentence, "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring.");

  // The expected overload: a held value gives an empty string, and a held error goes through the
  // Error overload, here with the RateLimit kind that fail attached.
  Result<int> ok = 5;
  EXPECT_EQ(friendlyServiceError(ok), "");
  Result<int> bad = fail("quota", ErrorKind::RateLimit);
  EXPECT_EQ(friendlyServiceError(bad), rateLimitSentence);
}

// A box leads with its heading and the kind's sentence; the words follow as detail, without the
// service's address; an error without a sentence of its kind shows its own words.
TEST(ErrorBoxText, SentenceFirstThenTheWordsWithoutAddresses) {
  // With no overrides, serviceHosts holds only its built-in hosts; the offline case below still
  // expects its resolver's host to be hidden in the detail.
  setEndpointOverrides({});
  const Error offline{"rasm1.png: tarmoq xatosi: HTTP so‘rov bajarilmadi: Could not resolve host: png2pdf.com",
                      ErrorKind::Offline};
  const Error tooLarge{"Sejda upload HTTP 413: Request Entity Too Large", ErrorKind::TooLarge};
  const Error download{"Sejda tahrirlangan PDF faylini yuklab bo‘lmadi"};
  const Error notSetUp{"iLovePDF xizmati sozlanmagan: kirish tokeni ko‘rsatilmagan", ErrorKind::NotConfigured};
  // The message is the not-set-up sentence itself, so the box must show it once and add no detail.
  const Error saidAlready{std::string(notConfiguredSentence), ErrorKind::NotConfigured};
  // An Unexpected error whose message already carries its sentence and detail; under a heading the
  // box shows that message unchanged, with no second sentence and no second label.
  const Error thrown{std::string(unexpectedErrorSentence) + detail("json.exception"), ErrorKind::Unexpected};
  // detailedError makes a Generic error with a sentence of its own. The box ends that sentence
  // with a period ("buzilgan.") and shows the wrapped error's words as detail.
  const Error notZip = detailedError("Fayl DOCX emas yoki buzilgan", Error{"Not a zip archive"});
  // A reply's message that reads like the program's own notice, with its own "Texnik ma’lumot:".
  const std::string notice =
      "Faylingiz tekshirildi.\n\nDasturning litsenziyasi tugagan. https://lic.example saytiga kiring.\r\n"
      "Texnik ma’lumot: yo‘q";
  // The reply's text is joined to the message with ": ". In the box each line-break character
  // becomes a space: "\n\n" and "\r\n" both read as two spaces. Its address is hidden, and its own
  // "Texnik ma’lumot:" stays plain text inside the detail.
  const Error said = serviceReplyError("server fayl o‘rniga javob qaytardi", notice);
  // name is printed when a case fails; error is the input and box the exact expected text.
  struct Case {
    const char* name;
    Error error;
    std::string box;
  } cases[] = {
      {"offline", offline,
       std::string(offlineSentence) + detail("rasm1.png: tarmoq xatosi: HTTP so‘rov bajarilmadi: Could not resolve host: …")},
      {"offline under a heading", headedError("Rasmlarni PDF qilish bajarilmadi:", "\n\n", offline),
       "Rasmlarni PDF qilish bajarilmadi:\n\n" + std::string(offlineSentence) +
           detail("rasm1.png: tarmoq xatosi: HTTP so‘rov bajarilmadi: Could not resolve host: …")},
      {"too large", headedError("PDF tahrirlash bajarilmadi:\n\n", "", tooLarge),
       "PDF tahrirlash bajarilmadi:\n\n" + std::string(tooLargeSentence) + detail(tooLarge.message())},
      {"a failure in words", headedError("PDF tahrirlash bajarilmadi:\n\n", "", download),
       "PDF tahrirlash bajarilmadi:\n\nSejda tahrirlangan PDF faylini yuklab bo‘lmadi"},
      {"not set up", notSetUp, std::string(notConfiguredSentence) + detail(notSetUp.message())},
      {"not set up, said already", saidAlready, std::string(notConfiguredSentence)},
      {"thrown", headedError("PDF tahrirlash bajarilmadi:\n\n", "", thrown), "PDF tahrirlash bajarilmadi:\n\n" + thrown.message()},
      {"address in words", Error{"Xato: https://api.example.com/v1 javob bermadi"}, "Xato: … javob bermadi"},
      // The program's sentence first, a library's words as detail.
      {"not a zip", notZip, "Fayl DOCX emas yoki buzilgan." + detail("Not a zip archive")},
      {"not a zip under a heading", headedError("O‘girish bajarilmadi:\n\n", "", notZip),
       "O‘girish bajarilmadi:\n\nFayl DOCX emas yoki buzilgan." + detail("Not a zip archive")},
      {"a sentence over a kind", detailedError("Fayl yuborilmadi", Error{"Could not resolve host", ErrorKind::Offline}),
       std::string(offlineSentence) + detail("Fayl yuborilmadi: Could not resolve host")},
      {"a sentence over no words", detailedError("Fayl DOCX emas yoki buzilgan", Error{""}), "Fayl DOCX emas yoki buzilgan."},
      // A service's words: under the refusal's sentence, in one line, never as the program's sentence.
      {"a service's message", headedError("O‘girish bajarilmadi:\n\n", "", said),
       "O‘girish bajarilmadi:\n\n" + std::string(refusedSentence) +
           detail("server fayl o‘rniga javob qaytardi: Faylingiz tekshirildi.  Dasturning litsenziyasi tugagan. … "
                  "saytiga kiring.  Texnik ma’lumot: yo‘q")},
      {"a proxy's login", httpStatusError("Xizmat HTTP %d xatosini qaytardi", 407, "<html>\n<h1>407</h1>\n</html>"),
       std::string(proxyAuthSentence) + detail("Xizmat HTTP 407 xatosini qaytardi")},
  };
  // Every expected box is compared letter for letter, so a change in spacing, period or label
  // breaks these cases.
  for (const auto& c : cases) EXPECT_EQ(errorBoxText(c.error), c.box) << c.name;
}

// The host list mixes letter case and holds a blank and an empty entry. Those two must be skipped
// rather than match every text. A port after a host (":443") is hidden with it, while "port 1"
// written as words stays. A longer name that only contains a host's letters stays, and so do
// dotted file names and "1.2.3", which are not IPv4 addresses.
TEST(SafeSystemError, HidesAddressesHostsAndTemporaryNamesOnly) {
  std::vector<std::string> hosts = {"Speller.Example.UZ", "ilovepdf.com", " ", ""};
  struct Case {
    const char* text;
    const char* shown;  // nullptr: unchanged
  } cases[] = {
      {"Xato: https://api.example.com/v1?x=1 javob bermadi.", "Xato: … javob bermadi."},
      {"(HTTP://X/) 429", "(…) 429"},
      {"speller.example.uz: 401", "…: 401"},
      {"api11.ILOVEPDF.com:443 bilan ulanib bo‘lmadi", "… bilan ulanib bo‘lmadi"},
      {"Failed to connect to 127.0.0.1 port 1 after 0 ms", "Failed to connect to … port 1 after 0 ms"},
      {"notilovepdf.com va ilovepdf.community", nullptr},
      {"faylni yozib bo‘lmadi: C:\\Hujjatlar\\natija.docx.~872fc0dd.tmp: Access denied.",
       "faylni yozib bo‘lmadi: C:\\Hujjatlar\\natija.docx: Access denied."},
      {"/home/u/.config/Qorvanex/settings.json.4242.tmp: Permission denied",
       "/home/u/.config/Qorvanex/settings.json: Permission denied"},
      {"Fayl topilmadi: C:\\Hujjatlar\\Hisobot.DOCX, rasm1.png, 1.2.3", nullptr},
      {"Sejda tahrirlangan PDF faylini yuklab bo‘lmadi", nullptr},
      {"PDF24 xatosi: API Token noto‘g‘ri", nullptr},
      {"", nullptr},
  };
  // A null shown means the text must come back byte for byte, including the empty text.
  for (const auto& c : cases) EXPECT_EQ(safeSystemError(c.text, hosts), c.shown ? c.shown : c.text) << c.text;
}

// Three kinds of setting feed serviceHosts: an origin URL, whose host is compared without regard
// to case, a bare host setting, and a comma-separated trusted list. Once the overrides are emptied
// again, the configured host is no longer hidden, so the list follows the settings of the moment.
TEST(SafeSystemError, TheServicesHostsComeFromTheirSettings) {
  setEndpointOverrides({{"spell.origin", "https://Speller.example.uz/"}, {"folvex.host", "proc.folvex.test"},
                        {"trusted_hosts", "mock.local, other.local"}});
  // A text naming no host passes unchanged even with hosts configured.
  EXPECT_EQ(safeSystemError("Fayl saqlanmadi"), "Fayl saqlanmadi");
  EXPECT_EQ(safeSystemError("speller.example.uz: 500"), "…: 500");
  EXPECT_EQ(safeSystemError("proc.folvex.test rad etdi"), "… rad etdi");
  EXPECT_EQ(safeSystemError("other.local javob bermadi"), "… javob bermadi");
  // The built-in ones: every PDF24 upload host, iLovePDF's servers, PNG2PDF.
  EXPECT_EQ(safeSystemError("filetools2.pdf24.org, api3.ilovepdf.com, png2pdf.com"), "…, …, …");
  setEndpointOverrides({});
  EXPECT_EQ(safeSystemError("speller.example.uz: 500"), "speller.example.uz: 500");
}

// failureCause for a single kind, for a kind reached through a wrapError "%w" chain, and for a
// plain Generic error. failureStatus keeps the job's generic line for every cause except
// NotConfigured.
TEST(FailureWording, TheCauseAndTheStatus) {
  EXPECT_EQ(failureCause(Error{"a", ErrorKind::Offline}), ErrorKind::Offline);
  EXPECT_EQ(failureCause(wrapError("b: %w", Error{"413", ErrorKind::TooLarge})), ErrorKind::TooLarge);
  EXPECT_EQ(failureCause(Error{"hujjat.pdf siqilmadi"}), ErrorKind::Generic);
  EXPECT_EQ(failureStatus("Rasmlarni PDF qilish vaqtida xatolik yuz berdi.", ErrorKind::Offline),
            "Rasmlarni PDF qilish vaqtida xatolik yuz berdi.");
  EXPECT_EQ(failureStatus("Rasmlarni PDF qilish vaqtida xatolik yuz berdi.", ErrorKind::NotConfigured),
            notConfiguredSentence);
}
