#include "core/shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/utf.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "editor/model.h"
#include "text/ocr.h"
#include "text/workspace_test_env.h"

namespace {

using A = ShortcutAction;
using F = ShortcutFocus;

TEST(Shortcuts, TableInOrder) {
  struct Case {
    int key;
    bool ctrl, shift, alt;
    const char* page;
    const char* tool;
    F focus;
    bool busy;
    A want;
    const char* why;
  };
  const Case cases[] = {
      {vkTab, false, false, false, "text", "", F::TextInput, false, A::FocusOutput, "Tab from the input"},
      {vkTab, false, false, false, "text", "", F::TextOutput, false, A::FocusInput, "Tab from the output"},
      {vkTab, true, true, false, "text", "", F::Other, false, A::FocusInput, "Tab with modifiers, focus elsewhere"},
      {vkTab, false, false, false, "home", "", F::Other, false, A::None, "Tab elsewhere goes on"},
      {'A', true, false, false, "text", "", F::TextOutput, false, A::SelectAll, "Ctrl+A in the output"},
      {'A', true, false, false, "text", "", F::Other, false, A::None, "Ctrl+A with the focus elsewhere"},
      {'A', true, false, false, "home", "", F::Other, false, A::None, "Ctrl+A on another page"},
      {vkF1, false, false, false, "pdf", "merge", F::Other, false, A::ShowHelp, "F1"},
      {vkF1, true, false, false, "text", "", F::TextInput, true, A::ShowHelp, "Ctrl+F1 while busy"},
      {vkReturn, true, false, false, "text", "", F::TextInput, false, A::ConvertNow, "Ctrl+Enter"},
      {vkReturn, true, false, false, "home", "", F::Other, false, A::None, "Ctrl+Enter elsewhere"},
      {vkReturn, false, false, false, "text", "", F::TextInput, false, A::None, "Enter types a line"},
      {'C', true, true, false, "text", "", F::TextInput, false, A::CopyOutput, "Ctrl+Shift+C"},
      {'C', true, false, false, "text", "", F::TextInput, false, A::None, "Ctrl+C is the control's"},
      {'C', true, true, false, "pdf", "images", F::Other, false, A::None, "Ctrl+Shift+C elsewhere"},
      {'O', true, false, false, "settings", "", F::Other, false, A::Open, "Ctrl+O"},
      {'O', true, false, false, "pdf", "merge", F::Other, true, A::Swallow, "Ctrl+O while a job runs"},
      {'P', true, true, false, "home", "", F::Other, true, A::ShowPDF, "Ctrl+Shift+P while busy"},
      {'P', true, false, false, "home", "", F::Other, false, A::None, "Ctrl+P"},
      {'S', true, false, false, "text", "", F::TextOutput, false, A::Save, "Ctrl+S"},
      {'S', true, false, false, "home", "", F::Other, true, A::Swallow, "Ctrl+S while converting"},
      {'T', true, false, false, "pdf", "edit", F::Other, true, A::ShowText, "Ctrl+T while busy"},
      {'Z', true, false, false, "pdf", "edit", F::Other, false, A::EditorUndo, "Ctrl+Z in the editor"},
      {'Z', true, false, false, "pdf", "edit", F::Other, true, A::None, "Ctrl+Z while a PDF job runs"},
      {'Z', true, false, false, "pdf", "merge", F::Other, false, A::None, "Ctrl+Z on another tool"},
      {'Z', true, false, false, "text", "", F::TextInput, false, A::None, "Ctrl+Z is the control's undo"},
      {'Q', true, false, false, "text", "", F::TextInput, false, A::None, "anything else"},
      {'O', false, false, false, "home", "", F::Other, false, A::None, "O alone"},
  };
  for (const Case& c : cases) {
    ShortcutInput in{.key = c.key, .ctrl = c.ctrl, .shift = c.shift, .alt = c.alt, .page = c.page,
                     .tool = c.tool, .focus = c.focus, .converting = c.busy && std::string(c.page) == "home",
                     .pdfBusy = c.busy && std::string(c.page) != "home"};
    EXPECT_EQ(shortcutAction(in), c.want) << c.why;
  }
}

// AltGr arrives as Ctrl+Alt: the characters it types (Polish ą ó ś ż on A O S Z, @ on some
// layouts' keys) never open, save, undo, select or switch pages.
TEST(Shortcuts, AltGrTypesInsteadOfActing) {
  for (int key : std::initializer_list<int>{'A', 'O', 'S', 'T', 'Z', 'C', 'P', vkReturn}) {
    for (bool shift : {false, true}) {
      for (const char* page : {"text", "pdf", "home"}) {
        ShortcutInput in{.key = key, .ctrl = true, .shift = shift, .alt = true, .page = page, .tool = "edit",
                         .focus = std::string(page) == "text" ? F::TextInput : F::Other};
        EXPECT_EQ(shortcutAction(in), A::None) << char(key) << " " << page << " " << shift;
      }
    }
  }
  // F1 and Tab keep working with any modifiers.
  EXPECT_EQ(shortcutAction({.key = vkF1, .ctrl = true, .alt = true, .page = "home"}), A::ShowHelp);
  EXPECT_EQ(shortcutAction({.key = vkTab, .ctrl = true, .alt = true, .page = "text"}), A::FocusInput);
}

TEST(Shortcuts, OpenAndSaveRoutes) {
  EXPECT_EQ(openRoute("text", "ocr", false), OpenRoute::Text);
  EXPECT_EQ(openRoute("settings", "merge", false), OpenRoute::Home);
  EXPECT_EQ(openRoute("help", "", false), OpenRoute::Home);
  EXPECT_EQ(openRoute("pdf", "ocr", true), OpenRoute::Nothing);
  const std::pair<const char*, OpenRoute> open[] = {
      {"ocr", OpenRoute::OCR},         {"edit", OpenRoute::Edit},       {"merge", OpenRoute::Merge},
      {"images", OpenRoute::Images},   {"office", OpenRoute::Office},   {"convert", OpenRoute::Convert},
      {"compress", OpenRoute::Compress},
  };
  for (auto [tool, want] : open) EXPECT_EQ(openRoute("pdf", tool, false), want) << tool;

  EXPECT_EQ(saveRoute("text", "edit", "separate", "separate"), SaveRoute::Text);
  EXPECT_EQ(saveRoute("home", "edit", "", ""), SaveRoute::Ready);
  EXPECT_EQ(saveRoute("about", "merge", "", ""), SaveRoute::Ready);
  struct Save {
    const char *tool, *images, *office;
    SaveRoute want;
  };
  for (const Save& s : {Save{"ocr", "", "", SaveRoute::OCR}, Save{"edit", "", "", SaveRoute::Edit},
                        Save{"merge", "", "", SaveRoute::Merge},
                        Save{"images", "separate", "combined", SaveRoute::ImagesSeparate},
                        Save{"images", "combined", "separate", SaveRoute::ImagesCombined},
                        Save{"office", "combined", "separate", SaveRoute::OfficeSeparate},
                        Save{"office", "separate", "combined", SaveRoute::OfficeCombined},
                        Save{"convert", "", "", SaveRoute::Convert}, Save{"compress", "", "", SaveRoute::Compress}})
    EXPECT_EQ(saveRoute("pdf", s.tool, s.images, s.office), s.want) << s.tool;
}

// The file dialog answers with the next path of a list (empty: cancelled) and records each
// request; message boxes are recorded.
struct DialogScript {
  std::vector<std::string> answers;
  std::vector<FileDialogRequest> requests;
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{
      .messageBox =
          [this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return 1;
          },
      .fileDialog =
          [this](const FileDialogRequest& r) {
            requests.push_back(r);
            FileDialogReply reply;
            if (answers.empty() || answers.front().empty()) {
              if (!answers.empty()) answers.erase(answers.begin());
              return reply;
            }
            reply.ok = true;
            std::u16string b = toUTF16(answers.front());
            answers.erase(answers.begin());
            b.resize(r.bufferUnits ? r.bufferUnits : b.size() + 2, u'\0');
            reply.buffer = b;
            return reply;
          },
  }};
};

class TextFileShortcuts : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    currentPage = "text";
    proSettings.History.clear();
  }
  void TearDown() override {
    currentPage = "home";
    WorkspaceTest::TearDown();
  }
};

TEST_F(TextFileShortcuts, OpenTakesUpToTheLimitAndRefusesOneByteMore) {
  const std::string fits = dir_.file("fits.txt"), over = dir_.file("over.txt");
  write(fits, std::string(textFileLimit - 2, 'a') + "\r\n");
  write(over, std::string(textFileLimit + 1, 'a'));
  DialogScript d;
  d.answers = {over};
  openCurrentFile();
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0].text, "Matn 500 000 baytdan katta");
  EXPECT_EQ(input, "");
  EXPECT_TRUE(proSettings.History.empty());

  d.answers = {fits};
  openCurrentFile();
  EXPECT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(input.size(), textFileLimit);
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History[0].Action, "Matn ochilgan");
  EXPECT_EQ(d.requests.size(), 2u);
  EXPECT_FALSE(d.requests[0].save);

  // A file that cannot be decoded, or is not there, is shown and loads nothing.
  input.clear();
  d.answers = {dir_.file("missing.txt")};
  openCurrentFile();
  EXPECT_EQ(d.boxes.size(), 2u);
  EXPECT_EQ(input, "");
  d.answers = {""};  // cancelled
  openCurrentFile();
  EXPECT_EQ(d.boxes.size(), 2u);
}

TEST_F(TextFileShortcuts, SaveWritesTheOutputAsItIs) {
  DialogScript d;
  output = "";
  saveCurrent();
  EXPECT_TRUE(d.requests.empty());  // nothing to save: no dialog

  output = "Салом\r\nдунё\r\n";
  const std::string path = dir_.file("Matn.txt");
  d.answers = {path};
  saveCurrent();
  ASSERT_EQ(d.requests.size(), 1u);
  EXPECT_TRUE(d.requests[0].save);
  EXPECT_EQ(d.requests[0].fileName.substr(0, 4), u"Matn");  // the branded name offered
  EXPECT_EQ(read(path), "Салом\r\nдунё\r\n");  // UTF-8, CR LF kept, no byte-order mark
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History[0].Action, "Transliteratsiya");
  EXPECT_TRUE(d.boxes.empty());
}

TEST_F(TextFileShortcuts, OpenElsewhereGoesHomeAndTheOCRAndEditorToolsTakeTheirFiles) {
  DialogScript d;
  currentPage = "settings";
  d.answers = {""};
  openCurrentFile();
  EXPECT_EQ(currentPage, "home");
  ASSERT_EQ(d.requests.size(), 1u);
  EXPECT_FALSE(d.requests[0].save);

  currentPage = "pdf";
  const std::string saved = pdfTool;
  pdfTool = "ocr";
  const std::string a = dir_.file("a.pdf"), b = dir_.file("b.pdf");
  for (const auto& p : {a, b}) write(p, "%PDF-1.4\n1 0 obj << /Type /Pages /Count 1 >>");
  d.answers = {a};
  openCurrentFile();
  EXPECT_EQ(ocrFiles, std::vector<std::string>{a});
  ocrText = "Matn\nOCR";
  const std::string txt = dir_.file("OCR.txt");
  d.answers = {txt};
  saveCurrent();
  EXPECT_EQ(read(txt), "Matn\r\nOCR");
  pdfTool = "edit";
  d.answers = {b};
  openCurrentFile();
  EXPECT_EQ(editorPath, b);
  EXPECT_EQ(d.requests.back().title, "PDF tahrirlash");
  EXPECT_TRUE(d.boxes.empty());
  pdfTool = saved;
  editorPath.clear();
  ocrFiles.clear();
  ocrText.clear();
}

}  // namespace
