#include <gtest/gtest.h>

#include "core/shared/dialogs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/base/utf.h"
#include "core/shared/wording.h"

namespace {
std::u16string nul(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c == u'|') c = u'\0';
  return out;
}

// Records every request and answers from a script.
struct Recorder {
  std::vector<MessageBoxRequest> boxes;
  std::vector<FileDialogRequest> dialogs;
  int answer{answerYes};
  FileDialogReply reply;
  DialogSeam seam() {
    return {[this](const MessageBoxRequest& r) {
              boxes.push_back(r);
              return answer;
            },
            [this](const FileDialogRequest& r) {
              dialogs.push_back(r);
              return reply;
            },
            {}};
  }
};
}  // namespace

TEST(Dialogs, FilterStrings) {
  EXPECT_EQ(dialogFilter({{"PDF hujjatlari", "*.pdf"}, {"Barcha fayllar (*.*)", "*.*"}}),
            nul(u"PDF hujjatlari|*.pdf|Barcha fayllar (*.*)|*.*||"));
  struct Case {
    const char* kind;
    const char* title;
    std::u16string filter;
  } cases[] = {
      {"txt", "TXT faylini tanlang", nul(u"Matn fayli (*.txt)|*.txt|Barcha fayllar (*.*)|*.*||")},
      {"docx", "Word hujjatini tanlang", nul(u"Word hujjati (*.docx)|*.docx|Barcha fayllar (*.*)|*.*||")},
      {"pptx", "PowerPoint taqdimotini tanlang",
       nul(u"PowerPoint taqdimoti (*.pptx)|*.pptx|Barcha fayllar (*.*)|*.*||")},
      {"xlsx", "Excel faylini tanlang", nul(u"Excel kitobi (*.xlsx)|*.xlsx|Barcha fayllar (*.*)|*.*||")},
      {"TXT", "Tarjima qilinadigan faylni tanlang",
       nul(u"Word, Excel, PowerPoint va TXT|*.docx;*.xlsx;*.pptx;*.txt|Word (*.docx)|*.docx|Excel (*.xlsx)|*.xlsx|"
           u"PowerPoint (*.pptx)|*.pptx|Matn (*.txt)|*.txt|Barcha fayllar (*.*)|*.*||")},
  };
  for (const auto& c : cases) {
    FileDialogRequest r = chooseFileRequest(c.kind);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.filter, c.filter) << c.kind;
    EXPECT_EQ(r.bufferUnits, 4096u);
    EXPECT_EQ(r.flags, ofnExplorer | ofnFileMustExist | ofnPathMustExist | ofnHideReadOnly);
  }
  FileDialogRequest images = multiOpenRequest("images", "");
  EXPECT_EQ(images.filter, nul(u"Rasm fayllari|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp;*.tif;*.tiff|PNG (*.png)|*.png|"
                               u"JPG/JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|Barcha fayllar (*.*)|*.*||"));
  EXPECT_EQ(images.bufferUnits, 65536u);
  EXPECT_TRUE(images.flags & ofnAllowMultiSelect);
  EXPECT_EQ(multiOpenRequest("office", "").title, "PDF qilish uchun Word, Excel yoki PowerPoint fayllarini tanlang");
  EXPECT_EQ(multiOpenRequest("office", "").filter,
            nul(u"Office fayllari|*.docx;*.xlsx;*.pptx|Word (*.docx)|*.docx|Excel (*.xlsx)|*.xlsx|"
                u"PowerPoint (*.pptx)|*.pptx|Barcha fayllar (*.*)|*.*||"));
  EXPECT_EQ(multiOpenRequest("pdf", "").title, "Birlashtirish yoki sahifa qo‘shish uchun PDF fayllarini tanlang");
  EXPECT_EQ(multiOpenRequest("utility", " \t ").title, "PDF fayllarini tanlang");
  EXPECT_EQ(multiOpenRequest("utility", "Siqish uchun PDF").title, "Siqish uchun PDF");
}

TEST(Dialogs, SaveRequest) {
  struct Case {
    const char* name;
    const char* ext;
    std::u16string filter;
  } cases[] = {
      {"a.txt", "txt", nul(u"Matn fayli (*.txt)|*.txt|Barcha fayllar (*.*)|*.*||")},
      {"a.ZIP", "zip", nul(u"ZIP arxiv (*.zip)|*.zip|Barcha fayllar (*.*)|*.*||")},
      {"a.jpeg", "jpeg", nul(u"JPG rasm (*.jpg;*.jpeg)|*.jpg;*.jpeg|Barcha fayllar (*.*)|*.*||")},
      {"a.jpg", "jpg", nul(u"JPG rasm (*.jpg;*.jpeg)|*.jpg;*.jpeg|Barcha fayllar (*.*)|*.*||")},
      {"hisobot_Dokvela.PDF", "pdf", nul(u"PDF hujjati (*.pdf)|*.pdf|Barcha fayllar (*.*)|*.*||")},
      {"a.docx", "docx", nul(u"Word hujjati (*.docx)|*.docx|Barcha fayllar (*.*)|*.*||")},
      {"a.xlsx", "xlsx", nul(u"Excel kitobi (*.xlsx)|*.xlsx|Barcha fayllar (*.*)|*.*||")},
      {"a.pptx", "pptx", nul(u"PowerPoint taqdimoti (*.pptx)|*.pptx|Barcha fayllar (*.*)|*.*||")},
      {"a.bmp", "bmp", nul(u"Barcha fayllar (*.*)|*.*||")},
      {"noext", "", nul(u"Barcha fayllar (*.*)|*.*||")},
      {"dir.v2\\noext", "", nul(u"Barcha fayllar (*.*)|*.*||")},
  };
  for (const auto& c : cases) {
    FileDialogRequest r = saveRequest(c.name);
    EXPECT_EQ(r.defaultExt, c.ext) << c.name;
    EXPECT_EQ(r.filter, c.filter) << c.name;
    EXPECT_EQ(r.fileName, toUTF16(c.name));
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Tayyor faylni qayerga saqlash kerak?");
    EXPECT_EQ(r.flags, ofnExplorer | ofnPathMustExist | ofnOverwritePrompt);
  }
  // A name as long as the buffer leaves room for the terminating NUL.
  FileDialogRequest longName = saveRequest(std::string(5000, 'a') + ".pdf");
  EXPECT_EQ(longName.bufferUnits, 4096u);
  EXPECT_EQ(longName.fileName.size(), 4095u);
  EXPECT_EQ(saveRequest(std::string(4095, 'a')).fileName.size(), 4095u);
}

TEST(Dialogs, InitialFolder) {
  struct Case {
    const char* remembered;
    bool save;
    const char* source;
    const char* want;
  } cases[] = {
      {"D:\\Ish", false, "", "D:\\Ish"},
      {"D:\\Ish", true, "C:\\a\\b.pdf", "D:\\Ish"},
      {"   ", false, "C:\\a\\b.pdf", ""},
      {"", false, "", ""},
      {"", true, "C:\\a\\b.pdf", "C:\\a"},
      {"  ", true, "C:\\b.pdf", "C:\\"},
      {"", true, "", "."},  // the current folder
      {"", true, "b.pdf", "."},
      {"", true, "C:/x/y.docx", "C:/x"},
  };
  for (auto c : cases) EXPECT_EQ(initialFolder(c.remembered, c.save, c.source), c.want) << c.source;
}

TEST(Dialogs, MultiSelection) {
  EXPECT_EQ(parseMultiSelection(nul(u"C:\\a\\one.pdf||")), (std::vector<std::string>{"C:\\a\\one.pdf"}));
  EXPECT_EQ(parseMultiSelection(nul(u"C:\\a|z.pdf|b.pdf|ё.pdf||junk|")),
            (std::vector<std::string>{"C:\\a\\z.pdf", "C:\\a\\b.pdf", "C:\\a\\ё.pdf"}));
  EXPECT_EQ(parseMultiSelection(nul(u"C:\\|x.pdf|y.pdf||")), (std::vector<std::string>{"C:\\x.pdf", "C:\\y.pdf"}));
  EXPECT_EQ(parseMultiSelection(nul(u"C:\\a|b.pdf")), (std::vector<std::string>{"C:\\a\\b.pdf"}));  // no end marker
  EXPECT_TRUE(parseMultiSelection(nul(u"||")).empty());
  EXPECT_TRUE(parseMultiSelection(u"").empty());
  EXPECT_EQ(bufferText(nul(u"C:\\a.txt|rest")), "C:\\a.txt");
}

TEST(Dialogs, MessageBoxesThroughSeam) {
  Recorder rec;
  ScopedDialogSeam scope(rec.seam());
  messageBox("Dokvela", "https://example.test xato", mbIconError);
  messageBox("Dokvela", "https://example.test xato", mbIconInformation);
  showError(Error{"Fayl topilmadi"});
  showError(Status{});
  ASSERT_EQ(rec.boxes.size(), 3u);
  EXPECT_EQ(rec.boxes[0].text, safeSystemError("https://example.test xato"));
  EXPECT_EQ(rec.boxes[0].text.find("https://"), std::string::npos);
  EXPECT_EQ(rec.boxes[0].flags, mbIconError | mbTopmost);
  EXPECT_EQ(rec.boxes[1].text, "https://example.test xato");
  EXPECT_EQ(rec.boxes[1].flags, mbIconInformation | mbTopmost);
  EXPECT_EQ(rec.boxes[2].caption, "Dokvela");
  EXPECT_EQ(rec.boxes[2].text, "Fayl topilmadi");
  EXPECT_EQ(rec.boxes[2].flags, 16u | mbTopmost);
  // An error, not its text: the heading, the kind's sentence, the words without the address.
  showError("PDF faylni saqlab bo‘lmadi:", Error{"yuklab bo‘lmadi: https://x.test/a 413", ErrorKind::TooLarge});
  ASSERT_EQ(rec.boxes.size(), 4u);
  EXPECT_EQ(rec.boxes[3].text, "PDF faylni saqlab bo‘lmadi:\n" + std::string(tooLargeSentence) +
                                   "\n\nTexnik ma’lumot: yuklab bo‘lmadi: … 413");
  EXPECT_EQ(rec.boxes[3].flags, mbIconError | mbTopmost);
  rec.boxes.pop_back();

  EXPECT_TRUE(confirm("https://x o‘chirilsinmi?"));
  EXPECT_EQ(rec.boxes.back().flags, 36u);  // not topmost
  EXPECT_EQ(rec.boxes.back().text, "https://x o‘chirilsinmi?");  // not sanitised
  rec.answer = 7;
  EXPECT_FALSE(confirm("Davom etilsinmi?"));
}

TEST(Dialogs, FileDialogsThroughSeam) {
  Recorder rec;
  ScopedDialogSeam scope(rec.seam());
  AppSettings saved = appSettings;
  appSettings.RememberLastFolder = true;
  appSettings.LastFolder = "";

  rec.reply = {true, nul(u"C:\\docs\\a.docx|garbage")};
  EXPECT_EQ(chooseFile("docx"), "C:\\docs\\a.docx");
  EXPECT_EQ(rec.dialogs.back().initialFolder, "");

  appSettings.LastFolder = "D:\\Oxirgi";
  rec.reply = {true, nul(u"D:\\Oxirgi|1.png|2.png||")};
  EXPECT_EQ(chooseImagesMulti(), (std::vector<std::string>{"D:\\Oxirgi\\1.png", "D:\\Oxirgi\\2.png"}));
  EXPECT_EQ(rec.dialogs.back().initialFolder, "D:\\Oxirgi");
  appSettings.RememberLastFolder = false;
  chooseFile("txt");
  EXPECT_EQ(rec.dialogs.back().initialFolder, "");
  appSettings.RememberLastFolder = true;

  rec.reply = {false, nul(u"D:\\x.pdf||")};  // cancelled
  EXPECT_TRUE(choosePDFFilesMulti().empty());
  EXPECT_EQ(chooseFile("txt"), "");
  EXPECT_EQ(chooseSavePath("a.pdf", "C:\\src\\a.docx"), "");

  appSettings.LastFolder = "   ";
  rec.reply = {true, nul(u"C:\\out\\hisobot.pdf|")};
  EXPECT_EQ(chooseSavePath("hisobot.PDF", ""), "C:\\out\\hisobot.pdf");
  const FileDialogRequest& save = rec.dialogs.back();
  EXPECT_EQ(save.fileName, toUTF16(std::string("hisobot") + std::string(downloadSuffix) + ".PDF"));
  EXPECT_EQ(save.defaultExt, "pdf");
  EXPECT_EQ(save.initialFolder, ".");
  chooseSavePath("a.docx", "C:\\src\\a.docx");
  EXPECT_EQ(rec.dialogs.back().initialFolder, "C:\\src");

  choosePDFUtilityFilesMulti("");
  EXPECT_EQ(rec.dialogs.back().title, "PDF fayllarini tanlang");
  chooseOfficeFilesMulti();
  EXPECT_EQ(rec.dialogs.back().bufferUnits, 65536u);
  appSettings = saved;
}

TEST(Dialogs, NoSeamMeansCancelled) {
  ScopedDialogSeam scope({});
  messageBox("Dokvela", "x", 64);
  EXPECT_FALSE(confirm("x"));
  EXPECT_EQ(chooseFile("txt"), "");
  EXPECT_TRUE(chooseImagesMulti().empty());
  EXPECT_FALSE(promptEditorFields("t", {"a"}, {}).accepted);
}
