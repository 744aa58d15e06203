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
