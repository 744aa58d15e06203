/*
 * Tests checkXMLWellFormed on a shared table of documents and expected verdicts, checks the exact
 * byte offset named by two refusals, and then feeds the same documents to XMLWellFormedCheck cut
 * at every offset, one byte at a time and at random places. A piecewise check must give the very
 * message the whole check gives, offset included.
 */
#include "text/engine/xml_check.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each document with whether it is well formed; InPiecesAsWhole reuses the documents, comparing
// against whatever the whole check says.
const std::pair<std::string, bool> wellFormedCases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a><b x='1'/><c>t&amp;&#x44B;</c></a>", true},
      {"\xEF\xBB\xBF<a/>", true},
      {"<!-- c --><a><![CDATA[<x> & ]]><?pi x?></a>\n<!-- after -->\n", true},
      {"<w:p xmlns:w=\"u\"><w:r><w:t xml:space=\"preserve\"> \xD1\x88 </w:t></w:r></w:p>", true},
      {"", false},
      {"text", false},
      {"<a>", false},
      {"<a></b>", false},
      {"<a><b></a></b>", false},
      {"<a/><b/>", false},                 // two roots
      {"<a/>x", false},                    // text after the root
      {"<a x=1/>", false},
      {"<a x=\"<\"/>", false},
      {"<a>&nope;</a>", false},
      {"<a>&#1;</a>", false},
      {"<a>]]></a>", false},
      {"<a><!-- open </a>", false},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", false},
      {"<a>\xC3</a>", false},
      {std::string("<a>\0</a>", 8), false},
      {"<a>\xEF\xBF\xBD</a>", true},        // U+FFFD itself is a character
      {"<a><b>\xD1\x88</b></a x>\x01", false},  // a bad character after a fault of structure
      {"<a x='&amp;\xF0\x9F\x98\x80'>&#x44B;<?p ?><!--\xD1\x88--></a>", true},
};

TEST(CheckXMLWellFormed, AcceptsAndRefuses) {
  for (const auto& [doc, ok] : wellFormedCases) {
    EXPECT_EQ(checkXMLWellFormed(doc).has_value(), ok) << testing::PrintToString(doc);
  }
  auto bad = checkXMLWellFormed("<a><b></a>");
  ASSERT_FALSE(bad);
  // "</a>" starts at byte 6 while "b" is the innermost open element; on a fault inside a tag the
  // checker points back at its "<".
  EXPECT_EQ(bad.error().message(), "XML noto‘g‘ri (6-bayt)");
  // The tag fault is at byte 3, but the bad character at byte 7 is found first, before any
  // structure is read.
  auto later = checkXMLWellFormed("<a></b>\x01");  // the bad character is named, not the first fault
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().message(), "XML noto‘g‘ri (7-bayt)");
}

// A message, offset included, so pieces and whole are compared on where they refuse too.
std::string verdict(const Status& s) { return s ? "ok" : s.error().message(); }

// cuts are ascending offsets; each piece runs from the previous cut to this one and the last to
// the end, so a cut of 0 gives an empty first piece.
Status checkInPieces(std::string_view doc, const std::vector<size_t>& cuts) {
  XMLWellFormedCheck check;
  size_t from = 0;
  for (size_t cut : cuts) {
    check.add(doc.substr(from, cut - from));
    from = cut;
  }
  check.add(doc.substr(from));
  return check.finish();
}

// Cut anywhere (inside a tag, a reference, a character, the byte-order mark), the document gets
// the verdict it gets whole, with the same offset.
TEST(XMLWellFormedCheck, InPiecesAsWhole) {
  std::vector<std::string> docs;
  for (const auto& c : wellFormedCases) docs.push_back(c.first);
  docs.push_back("\xEF\xBB\xBF<w:document a=\"1\"><w:body><w:p><w:r><w:t xml:space=\"preserve\">ш&amp; </w:t></w:r></w:p>"
                 "<![CDATA[x]]></w:body></w:document>\r\n");
  // Dropping the last 20 bytes cuts into "</w:body>", leaving "</w:" before the appended tags, so
  // this document is refused near its end.
  docs.push_back(docs.back().substr(0, docs.back().size() - 20) + "</w:p></w:body></w:document>");
  // A fixed seed makes the random cuts the same on every run.
  std::mt19937 rng(3);
  for (const std::string& doc : docs) {
    SCOPED_TRACE(testing::PrintToString(doc));
    const std::string whole = verdict(checkXMLWellFormed(doc));
    // Every single cut, 0 and doc.size() included, each giving one empty piece.
    for (size_t cut = 0; cut <= doc.size(); ++cut) ASSERT_EQ(verdict(checkInPieces(doc, {cut})), whole) << cut;
    std::vector<size_t> bytes(doc.size());
    for (size_t k = 0; k < doc.size(); ++k) bytes[k] = k;
    ASSERT_EQ(verdict(checkInPieces(doc, bytes)), whole);  // one byte at a time
    for (int n = 0; n < 50; ++n) {
      std::vector<size_t> cuts;
      // Cuts start within the first 7 bytes and come every 1 to 9 bytes.
      for (size_t at = rng() % 7; at < doc.size(); at += 1 + rng() % 9) cuts.push_back(at);
      ASSERT_EQ(verdict(checkInPieces(doc, cuts)), whole);
    }
  }
}

}  // namespace
