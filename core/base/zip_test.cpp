#include "core/base/zip.h"

#include <gtest/gtest.h>

#include "tests/office_zip_fixture.h"

TEST(Zip, OpensBytesOrSaysWhyNot) {
  for (const std::string& bytes : {std::string(), std::string("PK\x03\x04 not really"), std::string(100, '\0')}) {
    auto za = openZipBytes(bytes);
    ASSERT_FALSE(za) << bytes.size();
    EXPECT_FALSE(za.error().message().empty());
  }
  EXPECT_EQ(openZipBytes("").error().message(), zipError(ZIP_ER_NOZIP).message());  // not a new archive

  const std::string archive = makeZip({{"a.txt", "alpha"}, {"b/c.txt", std::string(5000, 'c')}});
  auto za = openZipBytes(archive);
  ASSERT_TRUE(za) << za.error().message();
  EXPECT_EQ(zip_get_num_entries(za->get(), 0), 2);
  ZipEntryReader reader(za->get(), 1 << 20);
  auto a = reader.read(0);
  ASSERT_TRUE(a && *a);
  EXPECT_EQ(**a, "alpha");
}

TEST(Zip, CloseWritesThroughTheSourceAndAFailedOpenFreesIt) {
  zip_error_t err;
  zip_error_init(&err);
  ZipSource out(zip_source_buffer_create(nullptr, 0, 0, &err));
  ASSERT_TRUE(out);
  zip_source_keep(out.get());  // read back after the archive is closed
  zip_source_t* kept = out.get();
  auto za = openZip(std::move(out), ZIP_TRUNCATE);
  ASSERT_TRUE(za) << za.error().message();
  zip_source_t* text = zip_source_buffer(za->get(), "hello", 5, 0);
  ASSERT_GE(zip_file_add(za->get(), "x.txt", text, 0), 0);
  ASSERT_TRUE(closeZip(*za));
  EXPECT_FALSE(*za);  // ended: nothing left to discard

  ASSERT_EQ(zip_source_open(kept), 0);
  zip_source_seek(kept, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(kept);
  zip_source_seek(kept, 0, SEEK_SET);
  std::string bytes(size_t(size), '\0');
  ASSERT_EQ(zip_source_read(kept, bytes.data(), zip_uint64_t(size)), size);
  zip_source_close(kept);
  zip_source_free(kept);
  auto read = readZip(bytes);
  ASSERT_TRUE(read && read->size() == 1);
  EXPECT_EQ(read->at(0).Content, "hello");

  // A source that holds no archive: the open fails and the source is freed (the sanitizers see
  // a leak otherwise).
  ZipSource junk(zip_source_buffer_create("junk", 4, 0, &err));
  ASSERT_TRUE(junk);
  EXPECT_FALSE(openZip(std::move(junk), ZIP_RDONLY));
  zip_error_fini(&err);
}

TEST(ZipEntryReader, EntryAndTotalLimits) {
  const std::string archive = makeZip({{"a", std::string(100, 'a')}, {"b", std::string(100, 'b')}, {"c", "c"}});
  auto za = openZipBytes(archive);
  ASSERT_TRUE(za);
  {
    ZipEntryReader reader(za->get(), 99);
    auto a = reader.read(0);
    ASSERT_FALSE(a);
    EXPECT_TRUE(a.error().is(ErrorKind::Cut));
    EXPECT_EQ(a.error().message(), "a 99 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi");
    EXPECT_FALSE(reader.checkDeclared({1}));
    EXPECT_TRUE(reader.checkDeclared({2}));
  }
  {
    ZipEntryReader reader(za->get(), 100, 150);
    EXPECT_TRUE(reader.checkDeclared({0}));
    EXPECT_FALSE(reader.checkDeclared({0, 1}));
    ASSERT_TRUE(reader.read(0));
    auto b = reader.read(1);  // past the total with what was read before
    ASSERT_FALSE(b);
    EXPECT_TRUE(b.error().is(ErrorKind::Cut));
    EXPECT_EQ(b.error().message(),
              "ZIP ichidagi fayllar jami 150 bayt chegarasiga yetdi: natija to‘liq yuklab olinmadi");
    auto c = reader.read(2);
    ASSERT_TRUE(c && *c);
    EXPECT_EQ(**c, "c");
  }
}

// The overlap check reads the directory libzip reads: an end record in the comment that libzip
// passes over (one of another disk) hides no overlap, and an entry whose local header is not
// where its directory says is refused.
TEST(ZipEntriesApart, ReadsTheDirectoryLibzipReads) {
  const std::string good = makeZip({{"a.xml", "<a>" + std::string(3000, 'q') + "</a>"}, {"b.xml", "<b/>"}, {"c.bin", "c"}});
  const std::vector<ZipHeaderAt> at = zipHeaders(good);
  const std::string shared = sharedStream(good, 1, 0);
  std::string nowhere = good;  // c.bin's, into the middle of b.xml's local header
  zipPutLE(nowhere, at[2].Central + 42, static_cast<uint32_t>(at[1].Local + 1), 4);
  struct Case {
    const char* Name;
    std::string Zip;
    bool Apart;
  };
  const Case cases[] = {
      {"as written", good, true},
      {"a directory in the comment on another disk", withDirectoryInComment(good, 1), true},
      {"two entries over one stream", shared, false},
      {"the same under a directory in the comment on another disk", withDirectoryInComment(shared, 1), false},
      {"an entry without its local header", nowhere, false},
      // Two directories that libzip could both take name the same entries: each is checked.
      {"a directory in the comment on disk 0", withDirectoryInComment(good, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto za = openZipBytes(c.Zip);
    ASSERT_TRUE(za) << za.error().message();
    ASSERT_EQ(zip_get_num_entries(za->get(), 0), 3);
    const Status apart = zipEntriesApart(c.Zip, za->get());
    EXPECT_EQ(bool(apart), c.Apart);
    if (!apart) {
      EXPECT_EQ(apart.error().message(), zipError(ZIP_ER_INCONS).message());
    }
  }
  // libzip reads the real directory under the one in the comment: b.xml is a.xml's stream.
  const std::string hidden = withDirectoryInComment(shared, 1);
  auto za = openZipBytes(hidden);
  ASSERT_TRUE(za);
  ZipEntryReader reader(za->get(), 1 << 20);
  auto b = reader.read(1);
  ASSERT_TRUE(b && *b);
  EXPECT_EQ(b->value(), "<a>" + std::string(3000, 'q') + "</a>");
}
