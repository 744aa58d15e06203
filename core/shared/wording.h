#pragma once
// Error wording shared by every client and page. No state; any thread.
//   friendlyServiceError - an error as one Uzbek sentence for the user, chosen by its kind;
//   errorBoxText         - an error box's text: the kind's sentence, the error's words as detail;
//   safeSystemError      - a text with the web addresses, service host names and temporary
//                          file names in it hidden; the rest unchanged.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/strings.h"

// The kind decides, never a word of the text: a merge whose first service failed and whose
// fallback is not set up failed, it is not "not set up"; a text that names a service or says
// "PDF faylini" picks no sentence.
// A service whose address, token or key is not set (ErrorKind::NotConfigured).
inline constexpr std::string_view notConfiguredSentence = "Bu xizmat dasturning ushbu versiyasida sozlanmagan.";
// A server that could not be reached (ErrorKind::Offline).
inline constexpr std::string_view offlineSentence = "Amal bajarilmadi. Internet ulanishini tekshirib, qayta urinib ko‘ring.";
inline constexpr std::string_view rateLimitSentence = "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.";
inline constexpr std::string_view unauthorizedSentence = "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring.";
// Not the service refusing: a proxy between the program and it wants a login (ErrorKind::ProxyAuth).
inline constexpr std::string_view proxyAuthSentence =
    "Proksi server kirish uchun login va parol so‘ramoqda. Proksi sozlamalarini tekshirib, qayta urinib ko‘ring.";
inline constexpr std::string_view tooLargeSentence = "Fayl xizmat uchun juda katta. Kichikroq fayl bilan urinib ko‘ring.";
inline constexpr std::string_view cutSentence = "Xizmat qaytargan natija ruxsat etilgan hajmdan katta, uni yuklab bo‘lmadi.";
inline constexpr std::string_view tlsSentence = "Xavfsiz ulanish o‘rnatilmadi. Keyinroq qayta urinib ko‘ring.";
inline constexpr std::string_view refusedSentence = "Xizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring.";
inline constexpr std::string_view timedOutSentence = "Amal belgilangan vaqtda tugamadi. Qayta urinib ko‘ring.";
inline constexpr std::string_view cancelledSentence = "Jarayon bekor qilindi.";
// technicalDetailLabel (core/base/error.h): what precedes an error's own words under its sentence.

// The sentence of a kind; empty for Generic, whose error's own words are the sentence.
std::string_view kindSentence(ErrorKind kind);

// The sentence of err's kind (failureCause); for a Generic error its own words, by safeSystemError
// (the program's own sentence, such as "OCR uchun haqiqiy PDF faylini tanlang").
std::string friendlyServiceError(const Error& err);
// Empty when r holds no error.
template <class T>
std::string friendlyServiceError(const std::expected<T, Error>& r) {
  return r ? std::string() : friendlyServiceError(r.error());
}

// The text of an error box for e. A kind with a sentence: the heading (Error::HeadingSize), the
// sentence, then technicalDetailLabel and the words under the heading, shown by safeSystemError
// (left out when they are that sentence already, as a not-set-up error's are). A Generic error
// under the heading with a sentence of its own (detailedError): that sentence, then the words it
// wraps as detail. Any other Generic error: safeSystemError of its message.
std::string errorBoxText(const Error& e);

// text with every "http://" or "https://" address, every IPv4 address, every host name of hosts
// and its subdomains (letter case ignored; blank hosts skipped) replaced by "…", and the
// temporary part of a file name (".~1a2b3c4d.tmp", ".1234.tmp") removed, so that the user's own
// file is named. Nothing else changes.
std::string safeSystemError(std::string_view text, const std::vector<std::string>& hosts);
// As above with serviceHosts().
std::string safeSystemError(std::string_view text);
// The host names in every endpoint setting (the hosts of its addresses, the names of its host
// lists) and the trusted hosts.
std::vector<std::string> serviceHosts();

// The kind that decides what the user reads: NotConfigured anywhere in the chain (no connection
// can mend it), else the first kind other than Generic from the outside in, else Generic.
ErrorKind failureCause(const Error& e);
// The status line of a failed job: generic, or notConfiguredSentence when the job failed because
// a service is not set up in this build.
std::string failureStatus(std::string_view generic, ErrorKind cause);
