#include "text/engine/office_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/office_zip_fixture.h"

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

// Selects names ending in ".xml" and upper-cases them as they are read.
PackageRewrite upperXML() {
  PackageRewrite how;
  how.Selects = [](std::string_view n) { return n.ends_with(".xml"); };
  how.Convert = [](std::string_view, const PartReader& in, const PartSink& out) -> Result<bool> {
    bool changed = false;
    for (;;) {
      Result<std::string_view> piece = in();
      if (!piece) return fail(piece.error());
      if (piece->empty()) return changed;
      std::string up = upper(*piece);
      changed = changed || up != *piece;
      out(std::string_view(up).substr(0, up.size() / 2));
      out(std::string_view(up).substr(up.size() / 2));
    }
  };
  return how;
}

// Reads nothing and claims a change.
Result<bool> readsNothing(std::string_view, const PartReader&, const PartSink& out) {
  out("x");
  return true;
}

void putLE32(std::string& s, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
}

// Overwrites the uncompressed size in the local and central headers of the only entry.
std::string withDeclaredSize(std::string zip, uint32_t size) {
  putLE32(zip, 22, size);
  size_t central = zip.find("PK\x01\x02");
  putLE32(zip, central + 24, size);
  return zip;
}

TEST(RewritePackage, ConvertsSelectedEntriesAndCopiesTheRest) {
  std::string picture(50000, '\0');
  for (size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<char>((k * 7919) >> 3);
  const std::vector<ZipFixtureEntry> in = {
      {"[Content_Types].txt", "types", ZIP_CM_DEFLATE},
      {"word/document.xml", "<w:t>abc</w:t>", ZIP_CM_DEFLATE, 1600000000, "a comment", 0100600u << 16, "EXTRA"},
      {"word/media/image1.png", picture, ZIP_CM_STORE},
      {"word/stored.xml", "<x>stored</x>", ZIP_CM_STORE, 1500000000},
      {"word/same.xml", "<X>SAME</X>", ZIP_CM_DEFLATE},
      {"dir/", "", ZIP_CM_STORE},
      {"word/long.xml", std::string(300000, 'q') + "<end/>", ZIP_CM_DEFLATE},  // read in several pieces
  };
  const std::string source = makeZip(in);
  auto before = readZip(source);
  ASSERT_TRUE(before);

  auto result = rewritePackage(source, upperXML());
  ASSERT_TRUE(result) << result.error().message();
  auto after = readZip(*result);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), in.size());
  for (size_t k = 0; k < in.size(); ++k) {
    const auto& a = (*after)[k];
    const auto& b = (*before)[k];
    SCOPED_TRACE(a.Name);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Method, b.Method);
    EXPECT_EQ(a.MTime, b.MTime);
    EXPECT_EQ(a.Comment, b.Comment);
    EXPECT_EQ(a.Attributes, b.Attributes);
    EXPECT_EQ(a.Extra, b.Extra);
    bool converted = a.Name == "word/document.xml" || a.Name == "word/stored.xml" || a.Name == "word/long.xml";
    EXPECT_EQ(a.Content, converted ? upper(b.Content) : b.Content);
    if (!converted) {  // copied as stored, not recompressed
      EXPECT_EQ(a.CompSize, b.CompSize);
      EXPECT_EQ(a.CRC, b.CRC);
    }
  }
  EXPECT_EQ((*after)[1].Comment, "a comment");
  EXPECT_EQ((*after)[1].Extra, "EXTRA");
}

TEST(RewritePackage, NothingChangedGivesTheSameBytes) {
  const std::string source = makeZip({{"a.xml", "<A/>"}, {"b.bin", "b"}});
  auto result = rewritePackage(source, upperXML());
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, source);
}

TEST(RewritePackage, LimitsCountEntriesInOrder) {
  struct Case {
    std::vector<size_t> Sizes;
    std::string Error;  // empty: accepted
  };
  const Case cases[] = {
      {{100, 100, 50}, ""},
      {{101}, "Office ichki fayli juda katta"},
      {{100, 100, 51}, "Office faylining ochilgan hajmi juda katta"},
      {{100, 100, 51, 101}, "Office faylining ochilgan hajmi juda katta"},  // the crossing entry is refused
  };
  for (const auto& c : cases) {
    std::vector<ZipFixtureEntry> entries;
    for (size_t k = 0; k < c.Sizes.size(); ++k) entries.push_back({"e" + std::to_string(k) + ".bin", std::string(c.Sizes[k], 'x')});
    PackageRewrite how = upperXML();
    how.EntryLimit = 100;
    how.TotalLimit = 250;
    auto r = rewritePackage(makeZip(entries), how);
    if (c.Error.empty()) {
      EXPECT_TRUE(r) << r.error().message();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.Error);
    }
  }
}

TEST(RewritePackage, DefaultEntryLimitIsOneHundredMebibytes) {
  // The limit is checked on the size the header declares before anything is read: a small entry
  // that claims the limit passes it (and then fails for its length), one byte more does not.
  const uint32_t limit = 104'857'600;
  const std::string small = makeZip({{"big.bin", std::string(1000, '\0')}});
  auto atLimit = rewritePackage(withDeclaredSize(small, limit), upperXML());
  ASSERT_FALSE(atLimit);
  EXPECT_EQ(atLimit.error().message(), "Office ichki fayli buzilgan: big.bin");
  auto over = rewritePackage(withDeclaredSize(small, limit + 1), upperXML());
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "Office ichki fayli juda katta");
  EXPECT_EQ(PackageRewrite{}.EntryLimit, limit);
  EXPECT_EQ(PackageRewrite{}.TotalLimit, 314'572'800u);
}

TEST(RewritePackage, ContentOfAnotherLengthThanDeclaredIsRefused) {
  // A bomb: 1 MiB of zeros that claims 100 bytes; and an entry that claims more than it has.
  const std::string bomb = withDeclaredSize(makeZip({{"word/document.xml", std::string(1 << 20, '\0')}}), 100);
  const std::string shortEntry = withDeclaredSize(makeZip({{"a.bin", std::string(1000, 'a')}}), 2000);
  for (const std::string& zip : {bomb, shortEntry}) {
    auto r = rewritePackage(zip, upperXML());
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message().empty());
  }
  auto r = rewritePackage(bomb, upperXML());
  EXPECT_EQ(r.error().message(), "Office ichki fayli buzilgan: word/document.xml");
  // A conversion that stops early does not spare the entry its checks: the rest is still read.
  PackageRewrite early = upperXML();
  early.Convert = readsNothing;
  auto stopped = rewritePackage(bomb, early);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message(), "Office ichki fayli buzilgan: word/document.xml");
}

// What cannot be read is refused, in the program's words with libzip's after them: bytes that are
// no archive, an archive with two entries of one name, and entries whose data is damaged.
TEST(RewritePackage, DamagedArchivesAreErrors) {
  const std::string good = makeZip({{"a.xml", "<a>" + std::string(5000, 'q') + "</a>"}, {"b.bin", std::string(3000, 'b'), ZIP_CM_STORE}});
  const std::vector<ZipHeaderAt> at = zipHeaders(good);
  std::string flipped = good;
  size_t data = flipped.find(std::string(3000, 'b'));
  ASSERT_NE(data, std::string::npos);
  flipped[data + 10] = 'c';  // a stored entry whose CRC no longer fits
  std::string inflated = good;  // deflated data that no longer inflates to what it was
  const size_t aData = at[0].Local + 30 + zipGetLE(good, at[0].Local + 26, 2) + zipGetLE(good, at[0].Local + 28, 2);
  for (size_t k = 5; k < 15; ++k) inflated[aData + k] = static_cast<char>(inflated[aData + k] ^ 0x5A);
  std::string centralCRC = good;  // the data intact, the directory's CRC another
  zipPutLE(centralCRC, at[0].Central + 16, zipGetLE(good, at[0].Central + 16, 4) ^ 1, 4);
  std::string nowhere = good;  // an entry whose header lies past the end
  zipPutLE(nowhere, at[1].Central + 42, static_cast<uint32_t>(good.size() + 1000), 4);
  std::string twice = good;  // "b.bin" renamed "a.xml" in both of its headers
  twice.replace(at[1].Local + 30, 5, "a.xml");
  twice.replace(at[1].Central + 46, 5, "a.xml");

  struct Case {
    const char* Name;
    std::string Zip;
    std::string Message;  // the error's text, or its start when it ends in "…"
  };
  const std::string notPackage = "Fayl Office fayli emas yoki buzilgan: ";
  const Case cases[] = {
      {"empty", "", notPackage + "Not a zip archive"},
      {"text", "not a zip at all", notPackage + "Not a zip archive"},
      {"first half", good.substr(0, good.size() / 2), notPackage + "…"},
      {"end record cut", good.substr(0, good.size() - 10), notPackage + "…"},
      {"two entries of one name", twice, notPackage + "File already exists"},
      {"stored data changed", flipped, "Office ichki faylini o‘qib bo‘lmadi (b.bin): CRC error"},
      {"deflated data changed", inflated, "Office ichki fayl…"},
      {"another CRC in the directory", centralCRC, "Office ichki faylini o‘qib bo‘lmadi (a.xml): CRC error"},
      {"header past the end", nowhere, notPackage + "Zip archive inconsistent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto r = rewritePackage(c.Zip, upperXML());
    ASSERT_FALSE(r);
    const std::string& m = r.error().message();
    if (c.Message.ends_with("…")) {
      const std::string start = c.Message.substr(0, c.Message.size() - std::string("…").size());
      EXPECT_EQ(m.substr(0, start.size()), start) << m;
      EXPECT_GT(m.size(), start.size()) << m;
    } else {
      EXPECT_EQ(m, c.Message);
    }
  }
  // A selected entry whose CRC no longer fits, under a conversion that reads none of it.
  std::string badXML = makeZip({{"c.xml", std::string(3000, 'x'), ZIP_CM_STORE}});
  badXML[badXML.find(std::string(3000, 'x')) + 10] = 'y';
  PackageRewrite early = upperXML();
  early.Convert = readsNothing;
  auto r = rewritePackage(badXML, early);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Office ichki faylini o‘qib bo‘lmadi (c.xml): CRC error");
  early.Unreadable = "Fayl DOCX emas yoki buzilgan";
  EXPECT_EQ(rewritePackage("PK", early).error().message(), "Fayl DOCX emas yoki buzilgan: Not a zip archive");
}

// The programs that write packages leave local headers that disagree with the central directory
// in ways their readers ignore; libzip's consistency check refuses each of these. They are read as
// the central directory says, and what is written anew agrees with itself.
TEST(RewritePackage, LocalHeadersThatDifferFromTheCentralDirectory) {
  const std::string padding = std::string("\x28\xA0\x00\x00", 4) + std::string(60, '\0');
  auto package = [&](bool padded) {
    std::vector<ZipFixtureEntry> entries = {{"[Content_Types].xml", "<Types/>"},
                                            {"word/document.xml", "<w:t>abc</w:t>"},
                                            {"word/media/a.bin", "binary", ZIP_CM_STORE}};
    if (padded) {
      for (auto& e : entries) e.LocalPadding = padding;
    }
    return makeZip(entries);
  };
  struct Case {
    const char* Name;
    bool Padded;
    std::function<void(std::string&, const ZipHeaderAt&)> Patch;  // of the document's headers
  };
  const Case cases[] = {
      {"another time", false, [](std::string& z, const ZipHeaderAt& h) { zipPutLE(z, h.Local + 10, 0x1234, 2); }},
      {"Office's padding and another time", true,
       [](std::string& z, const ZipHeaderAt& h) { zipPutLE(z, h.Local + 12, 0x4A21, 2); }},
      {"sizes before a data descriptor", false,
       [](std::string& z, const ZipHeaderAt& h) {
         zipPutLE(z, h.Local + 6, zipGetLE(z, h.Local + 6, 2) | 8, 2);
         zipPutLE(z, h.Central + 8, zipGetLE(z, h.Central + 8, 2) | 8, 2);
         zipPutLE(z, h.Local + 14, 0, 4);  // CRC and compressed size left out, the size kept
         zipPutLE(z, h.Local + 18, 0, 4);
       }},
      {"another name", false, [](std::string& z, const ZipHeaderAt& h) { z[h.Local + 30 + 13] = 'a'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string zip = package(c.Padded);
    c.Patch(zip, zipHeaders(zip)[1]);
    ASSERT_FALSE(readZip(zip));  // the consistency check refuses it

    PackageRewrite nothing = upperXML();
    nothing.Selects = [](std::string_view) { return false; };
    auto same = rewritePackage(zip, nothing);
    ASSERT_TRUE(same) << same.error().message();
    EXPECT_EQ(*same, zip);

    auto r = rewritePackage(zip, upperXML());
    ASSERT_TRUE(r) << r.error().message();
    auto after = readZip(*r);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 3u);
    EXPECT_EQ((*after)[0].Content, "<TYPES/>");
    EXPECT_EQ((*after)[1].Name, "word/document.xml");
    EXPECT_EQ((*after)[1].Content, "<W:T>ABC</W:T>");
    EXPECT_EQ((*after)[2].Content, "binary");
  }
}

// A conversion that gives stretches of the entry as unchanged gets them from the package, at the
// offset the output has reached: in a replaced entry they are packed, otherwise nothing is.
TEST(RewritePackage, UnchangedStretchesComeFromThePackage) {
  std::string text;
  for (int k = 0; text.size() < 300000; ++k) text += "<p n=\"" + std::to_string(k) + "\">qator</p>";
  struct Step {
    uint64_t Same;    // a stretch given as unchanged, or
    std::string Put;  // bytes given
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
    bool Changed;
    std::string Want;  // the entry's content; "!" an error
  };
  const size_t n = text.size();
  const Case cases[] = {
      {"all unchanged", {{n, ""}}, false, text},
      {"a new end", {{100000, ""}, {0, "END"}}, true, text.substr(0, 100000) + "END"},
      {"one byte changed",
       {{150000, ""}, {0, "Q"}, {n - 150001, ""}},
       true,
       text.substr(0, 150000) + "Q" + text.substr(150001)},
      {"only unchanged, yet replaced", {{70000, ""}, {80000, ""}}, true, text.substr(0, 150000)},
      {"past the end", {{n - 10, ""}, {0, "x"}, {10, ""}}, true, "!"},
  };
  const std::string zip = makeZip({{"a.xml", text}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PackageRewrite how = upperXML();
    how.Convert = [&](std::string_view, const PartReader& in, const PartSink& out) -> Result<bool> {
      for (const Step& s : c.Steps) {
        if (s.Put.empty()) out.Same(s.Same); else out(s.Put);
      }
      for (Result<std::string_view> piece = in(); piece && !piece->empty(); piece = in()) {}
      return c.Changed;
    };
    auto r = rewritePackage(zip, how);
    if (c.Want == "!") {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), "Office ichki fayli buzilgan: a.xml");
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    if (!c.Changed) {
      EXPECT_EQ(*r, zip);
    }
    auto entries = readZip(*r);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[0].Content, c.Want);
  }
}

TEST(RewritePackage, RequiredEntriesAndConversionErrors) {
  const std::string zip = makeZip({{"[Content_Types].xml", "<Types/>"}});
  PackageRewrite how = upperXML();
  how.Required = {"[Content_Types].xml", "word/document.xml"};
  auto missing = rewritePackage(zip, how);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Office faylida kerakli qism yo‘q: word/document.xml");

  how = upperXML();
  how.Convert = [](std::string_view name, const PartReader&, const PartSink&) -> Result<bool> {
    return fail("bad " + std::string(name));
  };
  auto bad = rewritePackage(zip, how);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "bad [Content_Types].xml");
}

// An entry named by Later is converted after all the others and stays in its place; the limits
// still count it in the archive's order.
TEST(RewritePackage, LaterEntriesAfterTheOthers) {
  const std::string zip = makeZip({{"a.xml", "<a/>"}, {"b.xml", "<bb/>"}, {"c.xml", "<c/>"}});
  std::vector<std::string> order;
  PackageRewrite how = upperXML();
  const auto convert = how.Convert;
  how.Convert = [&](std::string_view name, const PartReader& in, const PartSink& out) {
    order.emplace_back(name);
    return convert(name, in, out);
  };
  how.Later = [](std::string_view name) { return name == "b.xml"; };
  auto r = rewritePackage(zip, how);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(order, (std::vector<std::string>{"a.xml", "c.xml", "b.xml"}));
  auto after = readZip(*r);
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)[1].Name, "b.xml");
  EXPECT_EQ((*after)[1].Content, "<BB/>");
  how.EntryLimit = 4;  // "<bb/>" is refused before anything is converted
  order.clear();
  auto over = rewritePackage(zip, how);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "Office ichki fayli juda katta");
  EXPECT_TRUE(order.empty());
}

TEST(RewritePackage, CheckpointRunsBeforeEveryEntryAndTheEnd) {
  const std::string zip = makeZip({{"a.xml", "<a/>"}, {"b.xml", "<b/>"}, {"c.bin", "c"}});
  for (int stopAt : {0, 2, 3, -1}) {
    int calls = 0;
    PackageRewrite how = upperXML();
    how.Check = [&]() -> Status {
      if (calls++ == stopAt) return fail(cancelledError());
      return {};
    };
    auto r = rewritePackage(zip, how);
    if (stopAt < 0) {
      EXPECT_TRUE(r);
      EXPECT_EQ(calls, 4);
    } else {
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().is(ErrorKind::Cancelled));
      EXPECT_EQ(calls, stopAt + 1);
    }
  }
}

}  // namespace

namespace {

// Entries whose stored data overlap are refused before anything is read; entries stored apart in
// another order than their directory's are not.
TEST(RewritePackage, OverlappingEntriesAreRefused) {
  const std::string good = makeZip({{"a.xml", "<a>" + std::string(3000, 'q') + "</a>"}, {"b.xml", "<b/>"}, {"c.bin", "c"}});
  const std::vector<ZipHeaderAt> at = zipHeaders(good);
  std::string shared = good;  // b.xml's directory entry points at a.xml's data
  zipPutLE(shared, at[1].Central + 42, static_cast<uint32_t>(at[0].Local), 4);
  // b.xml reads a.xml's stream whole; a copy of the directory in the comment, of another disk,
  // names no overlap, and libzip reads the real one.
  const std::string hidden = withDirectoryInComment(sharedStream(good, 1, 0), 1);
  std::string reordered = good;  // the directory lists c.bin first
  const size_t cd = at[0].Central, end = good.size() - 22;
  const std::string first = good.substr(cd, at[2].Central - cd), last = good.substr(at[2].Central, end - at[2].Central);
  reordered.replace(cd, end - cd, last + first);
  struct Case {
    const char* Name;
    std::string Zip;
    std::string Error;  // empty: accepted
  };
  const Case cases[] = {
      {"as written", good, ""},
      {"another order", reordered, ""},
      {"two entries over one stream", shared, "Fayl Office fayli emas yoki buzilgan: Zip archive inconsistent"},
      {"the same, a directory in the comment", hidden, "Fayl Office fayli emas yoki buzilgan: Zip archive inconsistent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int prepared = 0;
    PackageRewrite how = upperXML();
    how.Prepare = [&](const PackageView&) -> Status {
      ++prepared;
      return {};
    };
    auto r = rewritePackage(c.Zip, how);
    if (c.Error.empty()) {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(prepared, 1);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.Error);
      EXPECT_EQ(prepared, 0);
    }
  }
}

// What the look-ahead reads counts against the total limit and asks the checkpoint as it goes; a
// read stopped by either fails the rewrite, whatever the look-ahead makes of it.
TEST(RewritePackage, TheLookAheadCountsAndStopsWhenAsked) {
  std::string noise(3 << 20, '\0');
  uint32_t x = 1;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  const std::string zip = makeZip({{"a.xml", "<a/>"}, {"big.bin", noise, ZIP_CM_STORE}});
  struct Case {
    const char* Name;
    int Reads;       // of big.bin in the look-ahead
    int CancelAt;    // the checkpoint's call that cancels; 0: none
    std::string Error;
    bool LastRead;   // whether the look-ahead's last read went to the end
  };
  const Case cases[] = {
      {"one read", 1, 0, "", true},
      {"reads past the total", 3, 0, "Office faylining ochilgan hajmi juda katta", false},
      {"cancelled inside the entry", 1, 2, "Jarayon bekor qilindi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PackageRewrite how = upperXML();
    how.TotalLimit = 8 << 20;
    int calls = 0;
    how.Check = [&]() -> Status { return ++calls == c.CancelAt ? fail(cancelledError()) : Status{}; };
    bool last = false;
    how.Prepare = [&](const PackageView& package) -> Status {
      for (int k = 0; k < c.Reads; ++k) last = package.read("big.bin", [](std::string_view) { return true; });
      return {};
    };
    auto r = rewritePackage(zip, how);
    EXPECT_EQ(last, c.LastRead);
    if (c.Error.empty()) {
      EXPECT_TRUE(r) << r.error().message();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.Error);
    }
  }
}

}  // namespace
