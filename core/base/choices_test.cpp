#include "core/base/choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every value with the code the settings file, the command line and the services know it by.
template <class E>
struct CodeCase {
  E value;
  const char* code;
};

template <class E>
void expectCodes(const std::vector<CodeCase<E>>& cases) {
  ASSERT_EQ(cases.size(), ChoiceCodes<E>::codes.size()) << "every value has a case";
  for (const auto& c : cases) {
    EXPECT_EQ(codeOf(c.value), c.code);
    EXPECT_EQ(parseChoice<E>(c.code), c.value) << c.code;
  }
}

TEST(Choices, EveryValueHasItsCodeBothWays) {
  expectCodes<Page>({{Page::Home, "home"},
                     {Page::Text, "text"},
                     {Page::PDF, "pdf"},
                     {Page::Settings, "settings"},
                     {Page::Video, "video"},
                     {Page::Help, "help"},
                     {Page::About, "about"}});
  expectCodes<PDFTool>({{PDFTool::Images, "images"},
                        {PDFTool::Office, "office"},
                        {PDFTool::Merge, "merge"},
                        {PDFTool::Compress, "compress"},
                        {PDFTool::Convert, "convert"},
                        {PDFTool::Edit, "edit"},
                        {PDFTool::OCR, "ocr"}});
  expectCodes<StatusKind>({{StatusKind::Normal, "normal"},
                           {StatusKind::Working, "working"},
                           {StatusKind::Success, "success"},
                           {StatusKind::Error, "error"},
                           {StatusKind::Info, "info"}});
  expectCodes<PDFMode>({{PDFMode::Combined, "combined"}, {PDFMode::Separate, "separate"}});
  expectCodes<Compression>(
      {{Compression::Low, "low"}, {Compression::Recommended, "recommended"}, {Compression::Extreme, "extreme"}});
  expectCodes<ConvertTarget>({{ConvertTarget::JPG, "jpg"},
                              {ConvertTarget::Word, "word"},
                              {ConvertTarget::PowerPoint, "powerpoint"},
                              {ConvertTarget::Excel, "excel"}});
  expectCodes<Direction>({{Direction::LatToCyr, "lattocyr"}, {Direction::CyrToLat, "cyrtolat"}});
}

TEST(Choices, OnlyTheExactCodeIsRead) {
  // Case, spaces, another choice's code, a label and the empty text name nothing.
  for (const char* text : {"Images", "images ", " images", "IMAGES", "", "ocr\n", "pdf", "image"})
    EXPECT_FALSE(parseChoice<PDFTool>(text)) << '"' << text << '"';
  for (const char* text : {"Home", "PDF", "images", "sozlamalar", ""})
    EXPECT_FALSE(parseChoice<Page>(text)) << '"' << text << '"';
  for (const char* text : {"Error", "failed", "warning", ""})
    EXPECT_FALSE(parseChoice<StatusKind>(text)) << '"' << text << '"';
  for (const char* text : {"single", "Separate", "recommended", ""})
    EXPECT_FALSE(parseChoice<PDFMode>(text)) << '"' << text << '"';
  for (const char* text : {"high", "Tavsiya etilgan", "medium", ""})
    EXPECT_FALSE(parseChoice<Compression>(text)) << '"' << text << '"';
  for (const char* text : {"pptx", "Word", "docx", "jpeg", ""})
    EXPECT_FALSE(parseChoice<ConvertTarget>(text)) << '"' << text << '"';
  for (const char* text : {"CyrToLat", "latin", "cyrillic", ""})
    EXPECT_FALSE(parseChoice<Direction>(text)) << '"' << text << '"';
}

}  // namespace
