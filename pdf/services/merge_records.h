#pragma once
// What a page-level merge is made of: the chosen files and their pages in output order. The
// merge tool's model keeps them (pdf/merge_model.h); the merge clients read them.
#include <cstdint>
#include <string>

struct mergePDFFile {
  std::string Path;
  std::string Name;     // base name of Path
  int64_t Key{0};       // unique within mergeFiles, never 0
  int64_t PageCount{1};
};

struct mergePDFPage {
  int64_t FileKey{0};   // Key of the file the page comes from
  std::string Path;
  std::string Name;
  int64_t Page{1};      // within that file, from 1
};
