/*
 * Tests decodeTextBytes against a table of byte strings, each expected to decode to a given text
 * and encoding name or to fail with an exact message. It also tests encodeTextBytes by decoding
 * four forms of one text and writing each back byte for byte. The cases cover each byte-order mark
 * alone, UTF-16 surrogates, odd lengths, invalid UTF-8 and NUL bytes.
 */
#include "text/engine/txt_encoding.h"

#include <gtest/gtest.h>

namespace {

// An empty Encoding selects the refusal branch, so a case that should decode must name its
// encoding, even empty input, which decodes as "utf8".
struct DecodeCase {
  std::string Bytes;
  std::string Text;      // when it decodes
  std::string Encoding;  // empty: an error with Message
  std::string Message;
};

TEST(DecodeTextBytes, EncodingsAndRefusals) {
  const DecodeCase cases[] = {
      {"", "", "utf8", ""},
      {"salom", "salom", "utf8", ""},
      {"\xEF\xBB\xBF" "a\xD1\x88", "a\xD1\x88", "utf8bom", ""},
      {"\xEF\xBB\xBF", "", "utf8bom", ""},
      {std::string("\xFF\xFE" "a\0\x48\x04", 6), "a\xD1\x88", "utf16le", ""},
      {std::string("\xFE\xFF\0a\x04\x48", 6), "a\xD1\x88", "utf16be", ""},
      {"\xFF\xFE", "", "utf16le", ""},
      // a surrogate pair, and an unpaired surrogate that becomes U+FFFD
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", "utf16le", ""},
      {std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD", "utf16le", ""},
      {"\xFF\xFE" "abc", "", "", "UTF-16 fayl uzunligi noto‘g‘ri"},
      {"\xEF\xBB\xBF" "a\xFF", "", "", "TXT UTF-8 matni noto‘g‘ri"},
      {"a\xC3", "", "", "TXT faylini UTF-8 yoki BOM bilan UTF-16 formatida saqlang"},
      // UTF-16 without a mark: valid UTF-8 byte by byte, but NUL bytes make it no text
      {std::string("s\0a\0l\0o\0m\0", 10), "", "", "TXT faylini UTF-8 yoki BOM bilan UTF-16 formatida saqlang"},
      {std::string("\xEF\xBB\xBF" "a\0", 5), "", "", "TXT UTF-8 matni noto‘g‘ri"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    auto r = decodeTextBytes(c.Bytes);
    if (c.Encoding.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.Message);
    } else {
      // The message is streamed only when decoding failed, so a wrong refusal shows its reason.
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(r->Text, c.Text);
      EXPECT_EQ(r->Encoding, c.Encoding);
    }
  }
}

TEST(EncodeTextBytes, WritesEachEncodingBack) {
  const std::string text = "Shahar \xD1\x88 \xF0\x9F\x98\x80\r\n";
  const std::string files[] = {
      text,
      "\xEF\xBB\xBF" + text,
      encodeTextBytes(text, "utf16le"),
      encodeTextBytes(text, "utf16be"),
  };
  // After the mark FF FE, the first letter "S" is written low byte first: "S" then 0.
  EXPECT_EQ(files[2].substr(0, 4), std::string("\xFF\xFES\0", 4));
  EXPECT_EQ(files[3].substr(0, 4), std::string("\xFE\xFF\0S", 4));
  // Byte 20: the 2-byte mark plus "Shahar " (7 units), "ш" and a space (9 units, 18 bytes), so the
  // high surrogate D83D of the emoji starts there, low byte first.
  EXPECT_EQ(files[2].substr(20, 4), std::string("\x3D\xD8\x00\xDE", 4));  // a surrogate pair
  for (const auto& f : files) {
    auto d = decodeTextBytes(f);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Text, text);
    // Written back in the encoding it was read in, each file comes out byte for byte, mark
    // included.
    EXPECT_EQ(encodeTextBytes(d->Text, d->Encoding), f);
  }
  // An unknown encoding name writes plain UTF-8 with no mark.
  EXPECT_EQ(encodeTextBytes(text, "latin1"), text);
  EXPECT_EQ(encodeTextBytes("", "utf16be"), "\xFE\xFF");
}

}  // namespace
