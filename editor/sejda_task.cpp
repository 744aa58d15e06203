/*
 * Turns the editor's operations into the JSON task that Sejda's editor takes, and reads Sejda's
 * replies: server id, file token, task id and download address. sejdaTaskJSON builds one
 * editTextOperations entry per replace operation through sejdaEditTextOperation, and sejdaTaskBody
 * serialises the task. The readers search decoded JSON first through findJSONString, then fall
 * back to byte scans of the raw text. The result page is matched with two RE2 patterns. An empty
 * string from any reader means nothing was found.
 */
#include "editor/sejda_task.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <re2/re2.h>

#include "core/base/byte_regex.h"
#include "core/base/json_decode.h"
#include "core/base/strings.h"

namespace {

using nlohmann::json;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperOrDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }
bool isTokenTail(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

// n characters from at that all pass the test.
template <class F>
bool runOf(std::string_view s, size_t at, size_t n, F test) {
  // A run that would pass the end counts as a miss, so callers need no bounds check of their own.
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i)
    if (!test(s[i])) return false;
  return true;
}

bool validColor(std::string_view c) {
  // Exactly '#' followed by six hex digits: "#1a2B3c" passes, while "#fff" and "#000000 " fail.
  return c.size() == 7 && c[0] == '#' && runOf(c, 1, 6, isHex);
}

bool validFontId(std::string_view id) {
  // One or more digits and then a final 'R': "12R" passes, while "R" and "12 0 R" fail.
  return id.size() >= 2 && id.back() == 'R' && runOf(id, 0, id.size() - 1, isDigit);
}

// "[A-Z0-9]{8}-[0-9]{12}" at position at.
bool taskIdAt(std::string_view s, size_t at) {
  // 21 characters in all, such as "K7Q2M9XA-000000004242"; the size test guards the read of the
  // dash.
  return runOf(s, at, 8, isUpperOrDigit) && at + 8 < s.size() && s[at + 8] == '-' && runOf(s, at + 9, 12, isDigit);
}

// The result page's two patterns, byte by byte (a run is any byte but the quotes, < > and white
// space). RE2 finds the leftmost match in time linear in the page, however the page is made.
const RE2& absoluteLinkPattern() {
  static const RE2 re(R"(https?://[^"'<>\s\v]+/api/tasks/[^"'<>\s\v]+/download/[^"'<>\s\v]+)", byteRegexOptions());
  return re;
}

// The whole attribute, quotes included: its value is what lies between the first quote and the
// last byte.
const RE2& attributeLinkPattern() {
  // Values may not hold a quote, so a match ends at its attribute's closing quote, with at least
  // one byte after /download/.
  static const RE2 re(R"((?:href|data-url)=["'][^"']*?/api/tasks/[^"']*?/download/[^"']+["'])", byteRegexOptions());
  return re;
}

std::optional<std::string_view> leftmostMatch(std::string_view text, const RE2& re) {
  re2::StringPiece found;
  // Asking for one submatch returns the whole match; UNANCHORED lets it start anywhere in the
  // text.
  if (!re.Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED, &found, 1))
    return std::nullopt;
  return std::string_view(found.data(), found.size());
}

}  // namespace

std::string fixed2(double v) {
  // Non-finite values print as "0.00"; 12.5 prints as "12.50".
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

int64_t roundHalfAway(double v) {
  // Non-finite values, and values beyond ±9e18, become 0 so the cast stays inside int64_t; 2.5
  // gives 3 and -2.5 gives -3.
  if (!std::isfinite(v) || std::fabs(v) > 9e18) return 0;
  return static_cast<int64_t>(std::round(v));  // std::round rounds halves away from zero
}

bool containsFold(std::string_view haystack, std::string_view needle) {
  // Both sides are lowered in ASCII only, so "DOWNLOAD" matches "download", but non-ASCII letters
  // match only exactly.
  return asciiLower(haystack).find(asciiLower(needle)) != std::string::npos;
}

json sejdaEditTextOperation(const pdfEditorOperation& op, double pageHeight) {
  // A zero, negative or NaN height fails the test and falls back to 842 points.
  if (!(pageHeight > 0)) pageHeight = 842;
  const std::string size = fixed2(op.FontSize);
  const std::string color(trimSpace(op.Color));
  const std::string font(trimSpace(op.Font));
  const std::string fontId(trimSpace(op.FontID));
  const std::string align(trimSpace(op.Align));
  // position.y counts from the page's bottom, less the font size: Y 100 at size 12 on an 842-point
  // page gives 842 - 100 - 12 = 730. Results below 0 are clamped to 0.
  double y = pageHeight - op.Y - op.FontSize;
  if (y < 0) y = 0;
  // area keeps the editor's own top-left coordinates, rounded; position uses the flipped y and
  // moves x right by 4 points. fontSize and lineHeight share the two-decimal size string.
  json e = {
      {"area",
       {{"height", roundHalfAway(op.Height)},
        {"width", roundHalfAway(op.Width)},
        {"x", roundHalfAway(op.X)},
        {"y", roundHalfAway(op.Y)}}},
      {"bold", op.Bold},
      {"color", validColor(color) ? color : "#000000"},
      {"font", font.empty() ? "Liberation Serif" : font},
      {"fontSize", size},
      {"italic", op.Italic},
      {"lineHeight", size},
      {"originalText", op.OriginalText},
      {"pages", std::to_string(op.Page)},
      {"position", {{"x", roundHalfAway(op.X + 4)}, {"y", roundHalfAway(y)}}},
      {"strikethrough", op.Strike},
      {"text", op.Text},
      {"textAlign", align.empty() ? "left" : align},
      {"underline", op.Underline},
  };
  // fontId is included only in the digits-then-R form; otherwise the key is left out.
  if (validFontId(fontId)) e["fontId"] = fontId;
  return e;
}

json sejdaTaskJSON(const std::vector<pdfEditorOperation>& ops, const SejdaTaskInputs& in) {
  json edits = json::array();
  for (const auto& op : ops) {
    // Only replace operations are sent; add operations are dropped.
    if (op.Kind != "replace") continue;
    // Without a pageHeight callback, every page uses 842.
    edits.push_back(sejdaEditTextOperation(op, in.pageHeight ? in.pageHeight(op.Page) : 842));
  }
  const json none = json::array();
  json task = json::object();
  // Every other operation list is sent, present and empty.
  for (const char* key :
       {"appendAttachmentOperations", "appendDraw", "appendEmbeddedFileOperations", "appendFormFieldOperations",
        "appendLine", "appendLinkOperations", "appendTextOperations", "consoleLogs", "deleteAttachmentOperations",
        "deleteEmbeddedFileOperations", "deleteFormFieldOperations", "deleteHighlightOperations",
        "deleteImageOperations", "deleteLinkOperations", "deletePageOperations", "editHighlightOperations",
        "editLinkOperations", "highlightTextOperations", "imageOperations", "insertPageOperations",
        "rotatePageOperations", "shapeOperations"})
    task[key] = none;
  task["cvts"] = "1.51";
  task["editTextOperations"] = std::move(edits);
  task["elapsedTime"] = 1;
  task["files"] = json::array({in.fileToken});
  task["libsCache"] = "644";
  task["outputFilenamePattern"] = "";
  task["pdfjs"] = "bebd506c3";
  task["recovered"] = false;
  task["traceId"] = "tr-" + std::to_string(in.traceNanos);
  task["type"] = "edit";
  task["uri"] = "/pdf-editor";
  task["userAgent"] = std::string(sejdaUserAgent);
  // Server id 18 with base domain sejda.test gives "www18.sejda.test".
  task["www"] = "www" + in.serverId + "." + in.baseDomain;
  return task;
}

// A compact dump; invalid UTF-8 in a text is replaced rather than thrown on.
std::string sejdaTaskBody(const json& task) { return task.dump(-1, ' ', false, json::error_handler_t::replace); }

// Searches depth-first, through arrays and objects in their iteration order; the first string that
// passes wins, and a passing empty string counts as not found.
std::string findJSONString(const json& value, const std::function<bool(std::string_view)>& test) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    return test(s) ? s : std::string();
  }
  if (value.is_array() || value.is_object()) {
    for (const auto& item : value)
      if (auto found = findJSONString(item, test); !found.empty()) return found;
  }
  return {};
}

std::string sejdaServerIdInPage(std::string_view page) {
  // Between the lead and the digits stand only quotes, backslashes, 's', ':' or '=', at least one
  // of them; up to three digits are taken. "_s=42" gives "42", and serverId":"1234 gives "123".
  auto inSet = [](char c) { return c == '"' || c == '\'' || c == '\\' || c == 's' || c == ':' || c == '='; };
  for (size_t p = 0; p < page.size(); ++p) {
    for (std::string_view lead : {std::string_view("_s"), std::string_view("serverId")}) {
      if (page.substr(p, lead.size()) != lead) continue;
      size_t i = p + lead.size(), from = i;
      while (i < page.size() && inSet(page[i])) ++i;
      if (i == from) continue;
      size_t digits = 0;
      while (digits < 3 && i + digits < page.size() && isDigit(page[i + digits])) ++digits;
      if (digits > 0) return std::string(page.substr(i, digits));
    }
  }
  return {};
}

std::string extractSejdaFileToken(std::string_view reply) {
  const std::string_view t = trimSpace(reply);
  // A reply that is a bare, non-empty JSON string is the token itself.
  if (t.starts_with('"')) {
    auto j = parseReplyJSON(t);
    if (j.is_string() && !j.get_ref<const std::string&>().empty()) return j.get<std::string>();
  }
  auto j = parseReplyJSON(reply);
  if (!j.is_discarded()) {
    // Otherwise the first string with at least four dashes, at least 32 characters and no "http"
    // is taken.
    auto token = findJSONString(j, [](std::string_view v) {
      return std::count(v.begin(), v.end(), '-') >= 4 && v.size() >= 32 && v.find("http") == std::string_view::npos;
    });
    if (!token.empty()) return token;
  }
  // As a last resort the trimmed text is scanned for hex groups of 8-4-4-4 and a tail of at least
  // 12 letters, digits, '_' or '-', such as a UUID.
  for (size_t p = 0; p < t.size(); ++p) {
    if (!runOf(t, p, 8, isHex) || p + 8 >= t.size() || t[p + 8] != '-') continue;
    if (!runOf(t, p + 9, 4, isHex) || p + 13 >= t.size() || t[p + 13] != '-') continue;
    if (!runOf(t, p + 14, 4, isHex) || p + 18 >= t.size() || t[p + 18] != '-') continue;
    if (!runOf(t, p + 19, 4, isHex) || p + 23 >= t.size() || t[p + 23] != '-') continue;
    size_t end = p + 24;
    while (end < t.size() && isTokenTail(t[end])) ++end;
    if (end - (p + 24) >= 12) return std::string(t.substr(p, end - p));
  }
  return {};
}

std::string sejdaTaskIdIn(std::string_view reply, const json& decoded) {
  // In JSON only a whole string of exactly 21 characters counts; the raw scan then accepts the
  // first such run anywhere in the text.
  auto id = findJSONString(decoded, [](std::string_view v) { return v.size() == 21 && taskIdAt(v, 0); });
  if (!id.empty()) return id;
  for (size_t p = 0; p + 21 <= reply.size(); ++p)
    if (taskIdAt(reply, p)) return std::string(reply.substr(p, 21));
  return {};
}

std::string sejdaDownloadURLInPage(std::string_view rawPage, std::string_view site) {
  // JSON-escaped slashes are undone first, so a link written with "\/" inside a script matches the
  // same patterns.
  const std::string page = replaceAll(rawPage, "\\/", "/");
  // An absolute link wins over an attribute link; "&amp;" is unescaped in either.
  if (auto link = leftmostMatch(page, absoluteLinkPattern())) return replaceAll(*link, "&amp;", "&");
  // href="..." or data-url='...' holding "/api/tasks/" and then "/download/" and more.
  if (auto attribute = leftmostMatch(page, attributeLinkPattern())) {
    // The value runs from after the opening quote to just before the match's last byte, the
    // closing quote.
    const size_t from = attribute->find_first_of("\"'") + 1;
    std::string url = replaceAll(attribute->substr(from, attribute->size() - 1 - from), "&amp;", "&");
    // A site-relative value is joined to the site; any other value is returned as it stands.
    if (url.starts_with('/')) url = std::string(site) + url;
    return url;
  }
  return {};
}

bool sejdaDownloadValue(std::string_view v) {
  // A value is a download address when it holds "/download/", or when it starts with "http" and
  // holds "download" anywhere.
  return containsFold(v, "/download/") || (v.starts_with("http") && containsFold(v, "download"));
}

bool sejdaFailureValue(std::string_view v) {
  return containsFold(v, "task failed") || containsFold(v, "error") || containsFold(v, "limit");
}
