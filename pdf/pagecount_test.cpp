/*
 * Tests of the page count estimate: tables of bytes with their expected count, a random comparison
 * against a second, regex-based reading of the same rule, the page limit and the memory bounds,
 * the header check, and real PDFs cross-checked with qpdf. Helpers build object streams (a header
 * of "num offset" pairs, then the objects, deflated) and page trees of n pages, and expectCounts
 * runs a table in which a count of 0 means the file must be refused. The qpdf comparisons run only
 * where the qpdf command answers; the test over installed documentation is skipped otherwise.
 */
#include "pdf/pagecount.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/base/byte_regex.h"
#include "core/base/fs.h"
#include "tests/test_env.h"
#include "tests/updated_pdf.h"

namespace {

std::string deflated(const std::string& text) { return deflatedForPDF(text); }

// An object stream's content: its header of numbers and offsets, then the objects, numbered
// from num on.
struct StreamContent {
  std::string data;
  size_t first;
};
// Offsets are relative to the body, so the header's length becomes first. For objects {"A", "BB"}
// from num 5: header "5 0 6 2 ", body "A BB ", data "5 0 6 2 A BB " and first 8.
StreamContent streamContent(const std::vector<std::string>& objects, int num) {
  std::string header, body;
  for (const auto& o : objects) {
    header += std::to_string(num++) + " " + std::to_string(body.size()) + " ";
    body += o + " ";
  }
  return {header + body, header.size()};
}

// An object stream holding data, as a PDF 1.5 writer lays it out.
std::string objectStream(const std::string& filter, const std::string& data, size_t first, int num = 90000) {
  // The stream's own object number defaults to 90000, far above the numbers pageObjects gives its
  // objects, so the outer definition never shares a number with an object inside it.
  return std::to_string(num) + " 0 obj\n<< /Type /ObjStm /N 3 /First " + std::to_string(first) + " /Length " +
         std::to_string(data.size()) + " /Filter " + filter + " >>\nstream\r\n" + data + "\nendstream\nendobj\n";
}
std::string objectStream(const std::string& filter, const StreamContent& content, int num = 90000) {
  // The content is deflated here, and its first is passed through unchanged.
  return objectStream(filter, deflated(content.data), content.first, num);
}

// A page tree of n pages and the pages, numbered from num on.
StreamContent pageObjects(int n, int num = 1) {
  // The tree is object num and the pages are num+1 to num+n, so the tree's count and the number of
  // page objects agree: n either way.
  std::vector<std::string> objects{"<< /Type /Pages /Kids [2 0 R] /Count " + std::to_string(n) + " >>"};
  for (int i = 0; i < n; ++i) objects.push_back("<< /Type /Page /Parent 1 0 R >>");
  return streamContent(objects, num);
}

// Bytes and the count they must give; 0: refused as too many pages.
struct CountCase {
  const char* name;
  std::string bytes;
  int64_t pages;
};

// ASSERT stops the whole test at the first case whose outcome kind is wrong; EXPECT only reports a
// wrong count or message and goes on.
void expectCounts(const std::vector<CountCase>& cases) {
  for (const auto& c : cases) {
    auto got = estimatePDFPageCountOf(c.bytes);
    if (c.pages) {
      ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message();
      EXPECT_EQ(*got, c.pages) << c.name;
    } else {
      ASSERT_FALSE(got.has_value()) << c.name << ": " << *got;
      EXPECT_EQ(got.error().message(), "Sahifalar soni juda ko‘p. Bitta PDF uchun 99999 tagacha sahifali fayl tanlang.")
          << c.name;
    }
  }
}

// Page matches need a word boundary after "Page", so "/Pages" and "/PageLabel" add nothing; counts
// of 100000 or more are ignored; a count is read without its leading zeros, so "00012" gives 12.
TEST(PageCount, Heuristic) {
  const std::string head = "%PDF-1.4\n";
  expectCounts({
      {"nothing visible", head + "1 0 obj << >> endobj", 1},
      {"page objects", head + "/Type /Page /Type/Page /Type\n\t/Page", 3},
      {"page tree is no page", head + "/Type /Pages /Type /PageLabel /Type /Page>>", 1},
      {"three pages, count 5", head + "/Type /Page /Type /Page /Type /Page /Count 5", 5},
      {"count only above limit", head + "/Count 250000", 1},
      {"largest count wins", head + "/Count 4 /Count 17 /Count 9 /Count 100000", 17},
      {"count just below limit", head + "/Count 99999", 99999},
      {"leading zeros", head + "/Count 00012", 12},
      {"very long number ignored", head + "/Count 000000000000000000000000007 /Count 123456789012345678901234567890", 7},
      {"count glued to letters", head + "/Count 12abc /Count 3", 3},
      {"count needs a space", head + "/Count12", 1},
      {"binary around matches", head + "\xE2\x80/Type /Page\xFF\xFE/Count 2\x80", 2},
      {"page tree in object stream",
       head + objectStream("/FlateDecode", pageObjects(4)), 4},
      {"flate in a filter array",
       head + objectStream("[/FlateDecode]", pageObjects(6)), 6},
      {"not flate: nothing seen",
       head + objectStream("/LZWDecode", pageObjects(4)), 1},
      {"broken stream: nothing seen",
       head + objectStream("/FlateDecode", "garbage, not zlib", 0), 1},
      {"visible and compressed pages add up",
       head + "/Type /Page " + objectStream("/FlateDecode", pageObjects(2, 1), 90000) +
           objectStream("/FlateDecode", pageObjects(3, 10), 90001),
       1 + 2 + 3},
  });
}

// The count as the rule defines it, for bytes without object streams, written another way:
// every match of the two patterns and every definition keyword found by regular expressions,
// then read in file order, each number's last definition standing.
int64_t countByModel(const std::string& bytes) {
  // The model follows the shared byte classes: \s excludes \v, which is why "\v" is among the
  // random pieces below.
  static const RE2 page(R"((/Type\s*/Page\b))", byteRegexOptions());
  static const RE2 count(R"((/Count\s+([0-9]+)\b))", byteRegexOptions());
  // A header's position is its "obj", as is an end's, so both land where the estimate's keyword
  // search finds them; the leading non-digit stops a longer digit run from being read as an object
  // number.
  static const RE2 header(R"((?:^|[^0-9])([0-9]{1,10})\s+[0-9]{1,10}\s+(obj)\b)", byteRegexOptions());
  static const RE2 end(R"(end(obj)\b)", byteRegexOptions());
  enum Kind { Header, End, Page, Count };
  struct Event {
    size_t at;
    Kind kind;
    int64_t value;  // the object number, or the count
  };
  std::vector<Event> events;
  auto at = [&](re2::StringPiece piece) { return size_t(piece.data() - bytes.data()); };
  re2::StringPiece in(bytes), whole, number;
  while (RE2::FindAndConsume(&in, page, &whole)) events.push_back({at(whole), Page, 0});
  in = re2::StringPiece(bytes);
  std::string digits;
  while (RE2::FindAndConsume(&in, count, &whole, &digits)) {
    size_t i = digits.find_first_not_of('0');
    std::string significant = i == std::string::npos ? "0" : digits.substr(i);
    // More than six significant digits can only be 100000 or above, so the value becomes 100000
    // and is dropped without stoll overflowing: "123456789012345678901234567890" adds nothing, and
    // "000000000000000000000000007" gives 7.
    int64_t n = significant.size() <= 6 ? int64_t(std::stoll(significant)) : 100000;
    if (n < 100000) events.push_back({at(whole), Count, n});
  }
  in = re2::StringPiece(bytes);
  while (RE2::FindAndConsume(&in, header, &number, &whole))
    events.push_back({at(whole), Header, int64_t(std::stoull(std::string(number)))});
  in = re2::StringPiece(bytes);
  while (RE2::FindAndConsume(&in, end, &whole)) events.push_back({at(whole), End, 0});
  // No two events share a position (each kind starts on different bytes), so an unstable sort
  // gives the same order every run.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

  // A definition that holds nothing still replaces the number's entry, so a page later saved as an
  // annotation stops counting.
  std::map<int64_t, std::pair<bool, int64_t>> last;  // number: page, largest count
  int64_t loosePages = 0, looseCount = 0, open = -1;
  std::pair<bool, int64_t> held{false, -1};
  auto close = [&] {
    if (open >= 0) last[open] = held;
    open = -1;
    held = {false, -1};
  };
  for (const Event& e : events) {
    if (e.kind == Header || e.kind == End) {
      // A header or an end closes any open definition first; a header with no endobj before it
      // thus ends the previous definition.
      close();
      if (e.kind == Header) open = e.value;
    } else if (e.kind == Page) {
      open >= 0 ? void(held.first = true) : void(++loosePages);
    } else {
      open >= 0 ? void(held.second = std::max(held.second, e.value)) : void(looseCount = std::max(looseCount, e.value));
    }
  }
  close();
  int64_t pages = loosePages, largest = looseCount;
  for (const auto& [num, h] : last) {
    pages += h.first;
    largest = std::max(largest, h.second);
  }
  // Matches outside any definition count each; pages of distinct numbers add up, and the largest
  // count competes with the page sum. The model has no page limit, which the random inputs below,
  // at most 40 pieces each, never come near.
  return std::max<int64_t>({pages, largest, 1});
}

TEST(PageCount, FindsWhatTheModelFinds) {
  // Pieces that make and break matches and definitions: every kind of blank, word and
  // non-word bytes after the words and numbers, partial words, long digit runs, keywords
  // whole and cut.
  const std::vector<std::string> patterns = {
      "/Type", "/Page", "/Pages", "/Count", "/Cou", "/Typ", "/", " ", "\t", "\n", "\r", "\f", "\v", "0", "7",
      "00012", "99999", "100000", "1234567", "a", "Z", "_", "-", ">>", "\x80", "\xE9", "\xFF", "\0", "(", "%"};
  const std::vector<std::string> definitions = [&] {
    std::vector<std::string> all = patterns;
    for (const char* piece : {"obj", "endobj", "end", "ob", "j", " 0 obj", "3 0 obj\n", "12 0 obj", "3 1 obj",
                              " obj ", "12345678901", "endobj\n", "/Type /Page ", "/Count 3 ", "<<"})
      all.push_back(piece);
    return all;
  }();
  // A fixed seed makes every failure reproducible; the failing bytes are printed in full.
  std::mt19937 rng(26);
  const std::string head = "%PDF-1.4\n";
  // The first set has no "obj" and so exercises the patterns alone; the second adds headers, ends
  // and their broken forms.
  for (const std::vector<std::string>* pieces : {&patterns, &definitions}) {
    for (int n = 0; n < 20000; ++n) {
      std::string bytes = head;
      for (int k = std::uniform_int_distribution<int>(1, 40)(rng); k > 0; --k)
        bytes += (*pieces)[std::uniform_int_distribution<size_t>(0, pieces->size() - 1)(rng)];
      auto got = estimatePDFPageCountOf(bytes);
      ASSERT_TRUE(got.has_value()) << ::testing::PrintToString(bytes);
      ASSERT_EQ(*got, countByModel(bytes)) << ::testing::PrintToString(bytes);
    }
  }
}

TEST(PageCount, NoMoreThanTheMergeListTakesFromOneFile) {
  const std::string head = "%PDF-1.4\n";
  auto pages = [](int64_t n) {
    std::string s;
    for (int64_t i = 0; i < n; ++i) s += "/Type/Page\n";
    return s;
  };
  // "visible and compressed pages over the limit together" holds 60000 plain pages and 40000 in a
  // stream, 100000 in all, one past maxPDFPageCount; a count of exactly 99999 is still believed.
  expectCounts({
      {"at the limit", head + pages(maxPDFPageCount), maxPDFPageCount},
      {"one page more", head + pages(maxPDFPageCount + 1), 0},
      {"three times as many page lines", head + pages(3 * maxPDFPageCount), 0},
      {"visible and compressed pages over the limit together",
       head + pages(60000) + objectStream("/FlateDecode", pageObjects(40000)), 0},
      {"a page tree count at the limit", head + "/Count 99999 " + pages(3), maxPDFPageCount},
  });
}

TEST(PageCount, EachObjectNumberCountsByItsLastDefinition) {
  const std::string head = "%PDF-1.4\n";
  auto def = [](int num, const std::string& body, int gen = 0) {
    return std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n";
  };
  const std::string page = "<< /Type /Page >>";
  // "another generation is the same object": 3 0 and 3 1 are one number, so pages 3 and 4 give 2.
  // "matches outside any definition": object 3 gives 1, plus two loose pages gives 3; the loose
  // count 2 is smaller.
  expectCounts({
      {"a page saved three times", head + def(3, page) + def(3, page) + def(3, page), 1},
      {"distinct pages add up", head + def(3, page) + def(4, page) + def(12, page) + def(112, page), 4},
      {"another generation is the same object", head + def(3, page) + def(4, page) + def(3, page, 1), 2},
      {"a page no longer a page", head + def(3, page) + def(4, page) + def(5, page) + def(5, "<< /Type /Annot >>"), 2},
      {"the page tree as it stands last",
       head + def(2, "<< /Type /Pages /Count 5 >>") + def(2, "<< /Type /Pages /Count 3 >>"), 3},
      {"the largest of the trees as they stand",
       head + def(2, "<< /Count 5 >>") + def(7, "<< /Count 4 >>") + def(2, "<< /Count 3 >>"), 4},
      {"one definition holding two matches is one page", head + def(3, page + page), 1},
      {"matches outside any definition count each",
       head + def(3, page) + "trailer << /Type /Page >>\n/Type /Page /Count 2 " + def(3, page), 3},
      {"a definition with no endobj ends at the next",
       head + "3 0 obj " + page + " 3 0 obj " + page + " 4 0 obj " + page, 2},
      {"blanks of every kind in the header",
       head + "3 0 obj" + page + "endobj\n3\r\n0\t\fobj" + page + "endobj3  0  obj<<>>endobj 4 0 obj" + page, 1},
      {"no header: a word, a missing or too long number",
       head + def(3, page) + "3 0 objx" + page + "3 obj" + page + " R 0 obj" + page + " 12345678901 0 obj" + page +
           " 3 0 ob" + page,
       6},
      {"page objects of an object stream at its place, then rewritten plainly",
       head + objectStream("/FlateDecode", pageObjects(3, 1)) + def(2, page) + def(3, page), 3},
      {"a page tree rewritten into an object stream",
       head + def(3, "<< /Type /Pages /Count 5 >>") +
           objectStream("/FlateDecode", streamContent({"<< /Type /Pages /Count 2 >>"}, 3)),
       2},
      {"pages of an object stream rewritten by a later one",
       head + objectStream("/FlateDecode", pageObjects(2, 1)) + objectStream("/FlateDecode", pageObjects(3, 1)) +
           def(9, "<< /Type /Annot >>"),
       3},
      {"a stream without /First: its matches count each",
       head + "5 0 obj << /Type /ObjStm /Filter /FlateDecode >>\nstream\n" +
           deflated(pageObjects(3, 1).data + pageObjects(3, 1).data) + "\nendstream\nendobj\n",
       6},
      {"an offset past the stream's end: what follows stays with the object before",
       head + objectStream("/FlateDecode", deflated("1 0 2 99999999999 << /Type /Page >> << /Type /Page >>"), 18),
       1},
  });
}

TEST(PageCount, SavesAgainInPlaceNeedNoMoreMemoryThanTheLimit) {
  const std::string head = "%PDF-1.4\n";
  auto repeated = [](int64_t n, auto&& unit) {
    std::string s;
    for (int64_t i = 0; i < n; ++i) s += unit(i);
    return s;
  };
  // One number saved 300,000 times holds one entry; 300,000 distinct numbers are refused once they
  // pass the limit, and redefining some of them afterwards does not undo that.
  expectCounts({
      {"one page saved 300,000 times",
       head + repeated(300000, [](int64_t) { return std::string("7 0 obj<</Type/Page>>endobj\n"); }), 1},
      {"300,000 page objects of their own",
       head + repeated(300000, [](int64_t i) { return std::to_string(i) + " 0 obj<</Type/Page>>endobj\n"; }), 0},
      {"pages past the limit, then saved as something else",
       head +
           repeated(maxPDFPageCount + 1, [](int64_t i) { return std::to_string(i) + " 0 obj<</Type/Page>>endobj\n"; }) +
           repeated(10, [](int64_t i) { return std::to_string(i) + " 0 obj<<>>endobj\n"; }),
       0},
      // Past that many trees the memory stays bounded: every count seen is believed.
      {"a tree rewritten smaller among 100,000 others",
       head + "1 0 obj<</Count 900>>endobj\n" +
           repeated(maxPDFPageCount, [](int64_t i) { return std::to_string(i + 2) + " 0 obj<</Count 2>>endobj\n"; }) +
           "1 0 obj<</Count 3>>endobj\n",
       900},
      {"a tree rewritten smaller among 1,000 others",
       head + "1 0 obj<</Count 900>>endobj\n" +
           repeated(1000, [](int64_t i) { return std::to_string(i + 2) + " 0 obj<</Count 2>>endobj\n"; }) +
           "1 0 obj<</Count 3>>endobj\n",
       3},
  });
}

TEST(PageCount, EachObjectStreamCountsOnce) {
  const std::string head = "%PDF-1.5\n";
  const std::string data = deflated(pageObjects(4).data);
  // A dictionary naming /Type /ObjStm twice is still one stream, so its four pages count once, not
  // twice; 20000 markers with no stream after them add no pages.
  expectCounts({
      {"named twice in its dictionary",
       head + "5 0 obj\n<< /Type /ObjStm /Type /ObjStm /Filter /FlateDecode >>\nstream\n" + data + "\nendstream\n", 4},
      {"markers with no stream after them", head + [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "/Type/ObjStm\n";
         return s;
       }() + "/Type /Page",
       1},
  });
}

TEST(PageCount, Header) {
  struct Case {
    size_t offset;  // where "%PDF-" starts
    bool ok;
  };
  // "%PDF-" is five bytes, so at offset 1019 it ends on the 1024th byte and is found; at 1020 its
  // last byte falls outside.
  for (auto c : {Case{0, true}, Case{1019, true}, Case{1020, false}, Case{5000, false}}) {
    std::string bytes(c.offset, ' ');
    bytes += "%PDF-1.7\n/Type /Page /Type /Page";
    auto got = estimatePDFPageCountOf(bytes);
    EXPECT_EQ(got.has_value(), c.ok) << c.offset;
    if (c.ok) {
      EXPECT_EQ(*got, 2) << c.offset;
    } else {
      EXPECT_EQ(got.error().message(), "PDF sarlavhasi topilmadi") << c.offset;
    }
  }
  for (std::string tiny : {"", "%PDF", "%PD"}) {
    auto got = estimatePDFPageCountOf(tiny);
    ASSERT_FALSE(got.has_value()) << tiny;
    EXPECT_EQ(got.error().message(), "PDF sarlavhasi topilmadi");
  }
  // A bare "%PDF-" is a header with nothing after it and gives the minimum count, 1.
  EXPECT_TRUE(estimatePDFPageCountOf("%PDF-").has_value());
}

TEST(PageCount, ReadErrorComesBackUnchanged) {
  TempDir dir;
  std::string missing = dir.file("absent.pdf");
  // The expected message is readFile's own error for the same path, so the test holds whatever
  // that message is.
  auto expected = readFile(missing);
  ASSERT_FALSE(expected.has_value());
  auto got = estimatePDFPageCount(missing);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message(), expected.error().message());
}

// --- Real PDFs that no one here wrote ---

// qpdf's own count, or -1 when qpdf is not installed or fails.
int64_t qpdfPages(const std::string& path) {
  std::string quoted = "'";
  // Each embedded quote becomes '\'' so the shell reads the path literally: a'b becomes 'a'\''b'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* p = popen(("qpdf --show-npages " + quoted + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  bool got = fgets(buf, sizeof buf, p) != nullptr;
  int rc = pclose(p);
  // Only a successful exit with output counts; stoll reads the leading number and stops at the
  // newline.
  return got && rc == 0 ? std::stoll(buf) : -1;
}

bool haveQpdf() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }

TEST(PageCount, CommittedPDFsFromLibreOfficeAndCairo) {
  struct Case {
    const char* file;
    int64_t pages;
  };
  const Case cases[] = {
      {"libreoffice-1.pdf", 1},  {"libreoffice-3.pdf", 3},  {"libreoffice-12.pdf", 12},
      {"cairo-2.pdf", 2},        {"cairo-7.pdf", 7},
      // Rewritten by qpdf with the page objects inside object streams.
      {"libreoffice-12-objstm.pdf", 12}, {"cairo-7-objstm.pdf", 7},
  };
  bool qpdf = haveQpdf();
  for (const auto& c : cases) {
    std::string path = sourcePath(std::string("tests/fixtures/pdf/") + c.file);
    auto got = estimatePDFPageCount(path);
    ASSERT_TRUE(got.has_value()) << c.file << ": " << got.error().message();
    // The exact expected count is always checked; qpdf, where present, must agree with it as well.
    EXPECT_EQ(*got, c.pages) << c.file;
    if (qpdf) {
      EXPECT_EQ(*got, qpdfPages(path)) << c.file;
    }
  }
}

// Valid files saved again in place, as a viewer saves an annotation: each page counts once.
TEST(PageCount, SavedAgainInPlace) {
  auto onePageAnnotated = [] {
    UpdatedPDF pdf = pdfOfPages(1);
    return pdf.object(3, pdfPage(4)).object(4, pdfHighlight()).save();
  };
  auto twoPagesFirstRewritten = [] {
    UpdatedPDF pdf = pdfOfPages(2);
    return pdf.object(3, pdfPage(5)).object(2, pdfPageTree(2)).object(5, pdfHighlight()).save();
  };
  auto pageFromObjectStreamRewritten = [] {
    UpdatedPDF pdf;
    pdf.objectStream(5, {{1, pdfCatalog()}, {2, pdfPageTree(1)}, {3, pdfPage()}}).save();
    return pdf.object(3, pdfPage(4)).object(4, pdfHighlight()).save();
  };
  auto pageAdded = [] {
    UpdatedPDF pdf = pdfOfPages(2);
    return pdf.object(2, pdfPageTree(3)).object(5, pdfPage()).save();
  };
  auto pagesRewrittenIntoAnObjectStream = [] {
    UpdatedPDF pdf = pdfOfPages(2);
    return pdf.objectStream(6, {{3, pdfPage(7)}, {7, pdfHighlight()}}).save();
  };
  auto tenSavesOfEveryPage = [] {
    UpdatedPDF pdf = pdfOfPages(3);
    for (int save = 0; save < 10; ++save) {
      pdf.object(2, pdfPageTree(3));
      for (int p = 0; p < 3; ++p) pdf.object(3 + p, pdfPage(6 + save)).object(6 + save, pdfHighlight());
      pdf.save();
    }
    return pdf;
  };
  struct Case {
    const char* name;
    UpdatedPDF pdf;
    int64_t pages;
  };
  const Case cases[] = {
      {"one page", pdfOfPages(1), 1},
      {"one page, a highlight added", onePageAnnotated(), 1},
      {"two pages, page 1 and the page tree rewritten", twoPagesFirstRewritten(), 2},
      {"a page in an object stream, rewritten plainly", pageFromObjectStreamRewritten(), 1},
      {"two pages and one added", pageAdded(), 3},
      {"a plain page rewritten into an object stream", pagesRewrittenIntoAnObjectStream(), 2},
      {"three pages, ten saves of every page", tenSavesOfEveryPage(), 3},
  };
  // The same bytes are written to a file for qpdf, which must report the expected count too, so
  // the table states each file's real page count, not just the estimate's.
  const bool qpdf = haveQpdf();
  TempDir dir;
  for (const auto& c : cases) {
    auto got = estimatePDFPageCountOf(c.pdf.bytes());
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message();
    EXPECT_EQ(*got, c.pages) << c.name;
    if (qpdf) {
      // Every case reuses one path, so each write replaces the previous case's file.
      const std::string path = dir.file("saved.pdf");
      ASSERT_TRUE(writeFile(path, c.pdf.bytes()).has_value());
      EXPECT_EQ(qpdfPages(path), c.pages) << c.name << " (qpdf, which warns of nothing)";
    }
  }
}

// Decompresses a .gz file into dir; the path of the copy, or empty on failure.
std::string gunzipInto(const std::string& gz, const TempDir& dir) {
  gzFile in = gzopen(gz.c_str(), "rb");
  if (!in) return {};
  std::string data;
  char buf[65536];
  // Reading stops at the end of the data or at the first failed read.
  for (int n; (n = gzread(in, buf, sizeof buf)) > 0;) data.append(buf, n);
  gzclose(in);
  // The stem drops the ".gz", leaving the PDF's own name in dir.
  std::string out = dir.file(std::filesystem::path(gz).stem().string());
  return writeFile(out, data) ? out : std::string();
}

TEST(PageCount, PDFsOfDebianDocumentationPackages) {
  // Only qpdf's count is compared here, as the files differ between installations; files that are
  // not installed are passed over.
  if (!haveQpdf()) GTEST_SKIP() << "qpdf is not installed (tools/install-deps.sh installs it)";
  // Package: file. Most were written by pdfTeX with object streams.
  const char* files[] = {
      "/usr/share/doc/libtasn1-doc/libtasn1.pdf",                  // libtasn1-doc
      "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", // shared-mime-info
      "/usr/share/doc/bzip2/manual.pdf.gz",                        // bzip2-doc
      "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz",          // fontconfig
      "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",              // zlib1g-dev
      "/usr/share/doc/nettle-dev/nettle.pdf.gz",                   // nettle-dev
      "/usr/share/doc/gnucobol3/gnucobol.pdf.gz",                  // gnucobol3
      "/usr/share/doc/valgrind/valgrind_manual.pdf.gz",            // valgrind
  };
  TempDir dir;
  int checked = 0;
  for (std::string file : files) {
    if (!std::filesystem::exists(file)) continue;
    std::string path = file.ends_with(".gz") ? gunzipInto(file, dir) : file;
    ASSERT_FALSE(path.empty()) << file;
    auto got = estimatePDFPageCount(path);
    ASSERT_TRUE(got.has_value()) << file << ": " << got.error().message();
    EXPECT_EQ(*got, qpdfPages(path)) << file;
    ++checked;
  }
  // Passing over every file would otherwise report a pass with nothing checked.
  if (checked == 0) GTEST_SKIP() << "no documentation PDFs installed (tools/install-deps.sh)";
}

}  // namespace
