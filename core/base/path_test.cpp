/*
 * Table tests of base name, folder and extension over Windows, POSIX and mixed separators.
 */
#include "core/base/path.h"

#include <gtest/gtest.h>

TEST(Path, BaseNameAndFolder) {
  struct Case {
    const char* path;
    const char* base;
    const char* folder;
  };
  // With a trailing separator the two differ: the base name skips it and gives papka, while the
  // folder is everything before it.
  const Case cases[] = {
      {"C:\\a\\x.pdf", "x.pdf", "C:\\a"},
      {"C:\\x.pdf", "x.pdf", "C:\\"},
      {"/home/u/x.pdf", "x.pdf", "/home/u"},
      {"/x.pdf", "x.pdf", "/"},
      {"x.pdf", "x.pdf", "."},
      {"", "", "."},
      {"C:/mixed\\dir/y.PDF", "y.PDF", "C:/mixed\\dir"},
      {"C:\\a\\papka\\", "papka", "C:\\a\\papka"},
      {"/", "", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(pathFolder(c.path), c.folder) << c.path;
  }
}

TEST(Path, Extension) {
  // A dot inside a folder name is no extension, a leading dot is one (stem "/p/"), and lowering
  // touches only ASCII letters of the extension.
  struct Case {
    const char *in, *stem, *ext, *lower;
  } cases[] = {
      {"a.pdf", "a", ".pdf", ".pdf"},
      {"C:\\papka.v2\\fayl", "C:\\papka.v2\\fayl", "", ""},
      {"C:\\a.b\\REPORT.DOCX", "C:\\a.b\\REPORT", ".DOCX", ".docx"},
      {"a/b.c/NOTES.TXT", "a/b.c/NOTES", ".TXT", ".txt"},
      {"/p.d/f.x.y", "/p.d/f.x", ".y", ".y"},
      {"report.final.docx", "report.final", ".docx", ".docx"},
      {"noext", "noext", "", ""},
      {"dir.v/x", "dir.v/x", "", ""},
      {"/p/.hidden", "/p/", ".hidden", ".hidden"},
      {"nom.", "nom", ".", "."},
      {"Ҳисобот.PDF", "Ҳисобот", ".PDF", ".pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathExtension(c.in), c.ext) << c.in;
    EXPECT_EQ(lowerExtension(c.in), c.lower) << c.in;
    auto parts = splitExtension(c.in);
    EXPECT_EQ(parts.Stem, c.stem) << c.in;
    EXPECT_EQ(parts.Extension, c.ext) << c.in;
  }
}
