#include "core/base/endpoints.h"

// One row per setting. Services whose public host is known get it; values that only the maker
// can issue (tokens, keys, its own addresses) are empty until configured.
const std::vector<EndpointRow>& endpointTable() {
  static const std::vector<EndpointRow> rows = {
      {"trusted_hosts", ""},
      // Transliteration services (text/docservice.h): the document service's API host and site,
      // the PowerPoint service's site, the Tavrexa text service's site.
      {"docservice.api_host", ""},
      {"docservice.site_root", ""},
      {"pptservice.site_root", ""},
      {"tavrexa.site_root", ""},
      // Spelling, grammar and OCR services (text/services_settings.h).
      {"spell.origin", ""},
      {"spell.user_id", ""},
      {"spell.default_token", ""},
      {"grammar.origin", ""},
      {"ocr.upload_host", ""},
      {"ocr.origin", ""},
      {"ocr.identity_signup_base", ""},
      {"ocr.identity_token_base", ""},
      {"ocr.identity_api_key", ""},
      // iLovePDF (pdf/services/ilove.h): the public API and site; the token is issued to the maker.
      {"ilove.api", "https://api.ilovepdf.com"},
      {"ilove.site", "https://www.ilovepdf.com"},
      {"ilove.hosts", "ilovepdf.com"},
      {"ilove.token", ""},
      // Folvex (pdf/services/folvex.h): processing host, site and the page's form values.
      {"folvex.host", ""},
      {"folvex.site", ""},
      {"folvex.uid", ""},
      {"folvex.i", ""},
      {"folvex.f", ""},
      {"folvex.g", ""},
      // PDF24 (pdf/services/pdf24.h): the tools site and its three upload hosts, tried in order.
      {"pdf24.site_root", "https://tools.pdf24.org"},
      {"pdf24.upload_hosts", "filetools1.pdf24.org,filetools2.pdf24.org,filetools3.pdf24.org"},
      // The merge API (pdf/services/mergeapi.h): "/api/merge" is appended.
      {"merge_api.address", ""},
      // PNG2PDF (pdf/services/png2pdf.h): the site root below which its API lies.
      {"png2pdf.site_root", "https://png2pdf.com"},
      // Sejda's online PDF editor (editor/sejda.h): the web site (scheme and host, optional
      // port; the task's "www" key is built from its host) and the search engine's home page
      // of the "partner" cookie.
      {"sejda.site", "https://www.sejda.com"},
      {"sejda.partner", "https://www.google.com/"},
      // Self-update (core/update.h): the https address of the published Dokvela.exe (its
      // signature at the same address with ".sig" appended; empty: no update check) and the
      // maker's Ed25519 public key in hexadecimal (64 digits; empty: every check is refused).
      {"update.url", ""},
      {"update.public_key", ""},
      // The maker's contacts on the help and about pages: the phone number as shown and as a
      // "tel:" link, the author's Telegram profile and channel (the addresses of the two handles
      // the pages show), the web site. Issued by the maker; the phone and the site are not known.
      {"contact.phone_display", ""},
      {"contact.phone_link", ""},
      {"contact.telegram_profile", "https://t.me/Norvelin"},
      {"contact.telegram_channel", "https://t.me/Norvelix"},
      {"contact.website", ""},
      // The video courses page: the three course playlists, the author's YouTube channel and
      // Telegram address. Issued by the maker.
      {"video.course_computer", ""},
      {"video.course_word", ""},
      {"video.course_excel", ""},
      {"video.youtube_channel", ""},
      {"video.telegram", "https://t.me/Norvelin"},
  };
  return rows;
}
