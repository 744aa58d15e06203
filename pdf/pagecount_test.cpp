#include "pdf/pagecount.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/base/fs.h"
#include "tests/test_env.h"

namespace {

std::string deflated(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

// An object stream holding the given objects, as a PDF 1.5 writer lays it out.
std::string objectStream(const std::string& filter, const std::string& data) {
  return "5 0 obj\n<< /Type /ObjStm /N 3 /First 12 /Length " + std::to_string(data.size()) +
         " /Filter " + filter + " >>\nstream\r\n" + data + "\nendstream\nendobj\n";
}

std::string pageObjects(int n) {
  std::string s = "1 0 2 40 3 80 << /Type /Pages /Kids [2 0 R] /Count " + std::to_string(n) + " >>";
  for (int i = 0; i < n; ++i) s += " << /Type /Page /Parent 1 0 R >>";
  return s;
}

TEST(PageCount, Heuristic) {
  const std::string head = "%PDF-1.4\n";
  struct Case {
    const char* name;
    std::string bytes;
    int64_t pages;
  };
  const Case cases[] = {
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
       head + objectStream("/FlateDecode", deflated(pageObjects(4))), 4},
      {"flate in a filter array",
       head + objectStream("[/FlateDecode]", deflated(pageObjects(6))), 6},
      {"not flate: nothing seen",
       head + objectStream("/LZWDecode", deflated(pageObjects(4))), 1},
      {"broken stream: nothing seen",
       head + objectStream("/FlateDecode", "garbage, not zlib"), 1},
      {"visible and compressed pages add up",
       head + "/Type /Page " + objectStream("/FlateDecode", deflated(pageObjects(2))) +
           objectStream("/FlateDecode", deflated(pageObjects(3))),
       1 + 2 + 3},
  };
  for (const auto& c : cases) {
    auto got = estimatePDFPageCountOf(c.bytes);
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message();
    EXPECT_EQ(*got, c.pages) << c.name;
  }
}

// The count as the two patterns define it, for bytes without object streams.
int64_t countByPatterns(const std::string& bytes) {
  int64_t pages = 0, largest = 0;
  re2::StringPiece in(bytes);
  while (RE2::FindAndConsume(&in, pdfPagePattern())) ++pages;
  in = re2::StringPiece(bytes);
  std::string digits;
  while (RE2::FindAndConsume(&in, pdfCountPattern(), &digits)) {
    size_t i = digits.find_first_not_of('0');
    std::string significant = i == std::string::npos ? "0" : digits.substr(i);
    int64_t n = significant.size() <= 6 ? int64_t(std::stoll(significant)) : 100000;
    if (n < 100000) largest = std::max(largest, n);
  }
  return std::max<int64_t>({pages, largest, 1});
}

TEST(PageCount, FindsWhatThePatternsFind) {
  // Pieces that make and break matches: every kind of blank, word and non-word bytes after
  // the words and numbers, partial words, long digit runs.
  const std::vector<std::string> pieces = {
      "/Type", "/Page", "/Pages", "/Count", "/Cou", "/Typ", "/", " ", "\t", "\n", "\r", "\f", "\v", "0", "7",
      "00012", "99999", "100000", "1234567", "a", "Z", "_", "-", ">>", "\x80", "\xE9", "\xFF", "\0", "(", "%"};
  std::mt19937 rng(26);
  const std::string head = "%PDF-1.4\n";
  for (int n = 0; n < 20000; ++n) {
    std::string bytes = head;
    for (int k = std::uniform_int_distribution<int>(1, 30)(rng); k > 0; --k)
      bytes += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    auto got = estimatePDFPageCountOf(bytes);
    ASSERT_TRUE(got.has_value()) << ::testing::PrintToString(bytes);
    ASSERT_EQ(*got, countByPatterns(bytes)) << ::testing::PrintToString(bytes);
  }
}

TEST(PageCount, NoMoreThanTheMergeListTakesFromOneFile) {
  const std::string head = "%PDF-1.4\n";
  auto pages = [](int64_t n) {
    std::string s;
    for (int64_t i = 0; i < n; ++i) s += "/Type/Page\n";
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int64_t pages;  // 0: refused
  };
  const Case cases[] = {
      {"at the limit", head + pages(maxPDFPageCount), maxPDFPageCount},
      {"one page more", head + pages(maxPDFPageCount + 1), 0},
      {"2,000,000 page lines", head + pages(2'000'000), 0},
      {"visible and compressed pages over the limit together",
       head + pages(60000) + objectStream("/FlateDecode", deflated(pages(40000))), 0},
      {"a page tree count at the limit", head + "/Count 99999 " + pages(3), maxPDFPageCount},
  };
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

TEST(PageCount, EachObjectStreamCountsOnce) {
  const std::string head = "%PDF-1.5\n";
  const std::string data = deflated(pageObjects(4));
  struct Case {
    const char* name;
    std::string bytes;
    int64_t pages;
  };
  const Case cases[] = {
      {"named twice in its dictionary",
       head + "5 0 obj\n<< /Type /ObjStm /Type /ObjStm /Filter /FlateDecode >>\nstream\n" + data + "\nendstream\n", 4},
      {"markers with no stream after them", head + [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "/Type/ObjStm\n";
         return s;
       }() + "/Type /Page",
       1},
  };
  for (const auto& c : cases) {
    auto got = estimatePDFPageCountOf(c.bytes);
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message();
    EXPECT_EQ(*got, c.pages) << c.name;
  }
}

TEST(PageCount, Header) {
  struct Case {
    size_t offset;  // where "%PDF-" starts
    bool ok;
  };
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
  EXPECT_TRUE(estimatePDFPageCountOf("%PDF-").has_value());
}

TEST(PageCount, ReadErrorComesBackUnchanged) {
  TempDir dir;
  std::string missing = dir.file("absent.pdf");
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
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* p = popen(("qpdf --show-npages " + quoted + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  bool got = fgets(buf, sizeof buf, p) != nullptr;
  int rc = pclose(p);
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
    EXPECT_EQ(*got, c.pages) << c.file;
    if (qpdf) {
      EXPECT_EQ(*got, qpdfPages(path)) << c.file;
    }
  }
}

// Decompresses a .gz file into dir; the path of the copy, or empty on failure.
std::string gunzipInto(const std::string& gz, const TempDir& dir) {
  gzFile in = gzopen(gz.c_str(), "rb");
  if (!in) return {};
  std::string data;
  char buf[65536];
  for (int n; (n = gzread(in, buf, sizeof buf)) > 0;) data.append(buf, n);
  gzclose(in);
  std::string out = dir.file(std::filesystem::path(gz).stem().string());
  return writeFile(out, data) ? out : std::string();
}

TEST(PageCount, PDFsOfDebianDocumentationPackages) {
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
  if (checked == 0) GTEST_SKIP() << "no documentation PDFs installed (tools/install-deps.sh)";
}

}  // namespace
