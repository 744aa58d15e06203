/*
 * Checks the shortcut table row by row, the AltGr rule and the open and save routes, then runs
 * openCurrentFile and saveCurrent against scripted dialogs. DialogScript replaces the file and
 * message-box dialogs through ScopedDialogSeam, so no window opens. TextFileShortcuts starts each
 * test on the text page with an empty history and leaves currentPage on Home afterwards. The
 * editor and OCR test also restores the tool and clears the globals it set.
 */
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

// Each row is one key press with its modifiers, page, tool, focus and a single busy flag, plus the
// action expected and the reason printed on failure.
TEST(Shortcuts, TableInOrder) {
  struct Case {
    int key;
    bool ctrl, shift, alt;
    Page page;
    PDFTool tool;
    F focus;
    bool busy;
    A want;
    const char* why;
  };
  const Case cases[] = {
      {vkTab, false, false, false, Page::Text, PDFTool::Images, F::TextInput, false, A::FocusOutput, "Tab from the input"},
      {vkTab, false, false, false, Page::Text, PDFTool::Images, F::TextOutput, false, A::FocusInput, "Tab from the output"},
      {vkTab, true, true, false, Page::Text, PDFTool::Images, F::Other, false, A::FocusInput, "Tab with modifiers, focus elsewhere"},
      {vkTab, false, false, false, Page::Home, PDFTool::Images, F::Other, false, A::None, "Tab elsewhere goes on"},
      {'A', true, false, false, Page::Text, PDFTool::Images, F::TextOutput, false, A::SelectAll, "Ctrl+A in the output"},
      {'A', true, false, false, Page::Text, PDFTool::Images, F::Other, false, A::None, "Ctrl+A with the focus elsewhere"},
      {'A', true, false, false, Page::Home, PDFTool::Images, F::Other, false, A::None, "Ctrl+A on another page"},
      {vkF1, false, false, false, Page::PDF, PDFTool::Merge, F::Other, false, A::ShowHelp, "F1"},
      {vkF1, true, false, false, Page::Text, PDFTool::Images, F::TextInput, true, A::ShowHelp, "Ctrl+F1 while busy"},
      {vkReturn, true, false, false, Page::Text, PDFTool::Images, F::TextInput, false, A::ConvertNow, "Ctrl+Enter"},
      {vkReturn, true, false, false, Page::Home, PDFTool::Images, F::Other, false, A::None, "Ctrl+Enter elsewhere"},
      {vkReturn, false, false, false, Page::Text, PDFTool::Images, F::TextInput, false, A::None, "Enter types a line"},
      {'C', true, true, false, Page::Text, PDFTool::Images, F::TextInput, false, A::CopyOutput, "Ctrl+Shift+C"},
      {'C', true, false, false, Page::Text, PDFTool::Images, F::TextInput, false, A::None, "Ctrl+C is the control's"},
      {'C', true, true, false, Page::PDF, PDFTool::Images, F::Other, false, A::None, "Ctrl+Shift+C elsewhere"},
      {'O', true, false, false, Page::Settings, PDFTool::Images, F::Other, false, A::Open, "Ctrl+O"},
      {'O', true, false, false, Page::PDF, PDFTool::Merge, F::Other, true, A::Swallow, "Ctrl+O while a job runs"},
      {'P', true, true, false, Page::Home, PDFTool::Images, F::Other, true, A::ShowPDF, "Ctrl+Shift+P while busy"},
      {'P', true, false, false, Page::Home, PDFTool::Images, F::Other, false, A::None, "Ctrl+P"},
      {'S', true, false, false, Page::Text, PDFTool::Images, F::TextOutput, false, A::Save, "Ctrl+S"},
      {'S', true, false, false, Page::Home, PDFTool::Images, F::Other, true, A::Swallow, "Ctrl+S while converting"},
      {'T', true, false, false, Page::PDF, PDFTool::Edit, F::Other, true, A::ShowText, "Ctrl+T while busy"},
      {'Z', true, false, false, Page::PDF, PDFTool::Edit, F::Other, false, A::EditorUndo, "Ctrl+Z in the editor"},
      {'Z', true, false, false, Page::PDF, PDFTool::Edit, F::Other, true, A::None, "Ctrl+Z while a PDF job runs"},
      {'Z', true, false, false, Page::PDF, PDFTool::Merge, F::Other, false, A::None, "Ctrl+Z on another tool"},
      {'Z', true, false, false, Page::Text, PDFTool::Images, F::TextInput, false, A::None, "Ctrl+Z is the control's undo"},
      {'Q', true, false, false, Page::Text, PDFTool::Images, F::TextInput, false, A::None, "anything else"},
      {'O', false, false, false, Page::Home, PDFTool::Images, F::Other, false, A::None, "O alone"},
  };
  for (const Case& c : cases) {
    // The one busy flag is split by page: on Home it sets converting, elsewhere pdfBusy. So
    // "Ctrl+S while converting" checks converting and "Ctrl+Z while a PDF job runs" checks
    // pdfBusy.
    ShortcutInput in{.key = c.key, .ctrl = c.ctrl, .shift = c.shift, .alt = c.alt, .page = c.page,
                     .tool = c.tool, .focus = c.focus, .converting = c.busy && c.page == Page::Home,
                     .pdfBusy = c.busy && c.page != Page::Home};
    EXPECT_EQ(shortcutAction(in), c.want) << c.why;
  }
}

// AltGr arrives as Ctrl+Alt: the characters it types (Polish ą ó ś ż on A O S Z, @ on some
// layouts' keys) never open, save, undo, select or switch pages.
TEST(Shortcuts, AltGrTypesInsteadOfActing) {
  // Each key of a Ctrl row is tried with and without Shift on three pages, with Alt down. On the
  // text page the focus is on the input, so every other condition of Select-all and Convert holds,
  // and only the Alt check can give None.
  for (int key : std::initializer_list<int>{'A', 'O', 'S', 'T', 'Z', 'C', 'P', vkReturn}) {
    for (bool shift : {false, true}) {
      for (Page page : {Page::Text, Page::PDF, Page::Home}) {
        ShortcutInput in{.key = key, .ctrl = true, .shift = shift, .alt = true, .page = page, .tool = PDFTool::Edit,
                         .focus = page == Page::Text ? F::TextInput : F::Other};
        EXPECT_EQ(shortcutAction(in), A::None) << char(key) << " " << codeOf(page) << " " << shift;
      }
    }
  }
  // F1 and Tab keep working with any modifiers.
  EXPECT_EQ(shortcutAction({.key = vkF1, .ctrl = true, .alt = true, .page = Page::Home}), A::ShowHelp);
  // Tab on the text page with focus elsewhere goes to the input even under Ctrl+Alt.
  EXPECT_EQ(shortcutAction({.key = vkTab, .ctrl = true, .alt = true, .page = Page::Text}), A::FocusInput);
}

// Settings and Help route to Home whatever the tool, and OCR while busy routes to Nothing.
TEST(Shortcuts, OpenAndSaveRoutes) {
  EXPECT_EQ(openRoute(Page::Text, PDFTool::OCR, false), OpenRoute::Text);
  EXPECT_EQ(openRoute(Page::Settings, PDFTool::Merge, false), OpenRoute::Home);
  EXPECT_EQ(openRoute(Page::Help, PDFTool::Images, false), OpenRoute::Home);
  EXPECT_EQ(openRoute(Page::PDF, PDFTool::OCR, true), OpenRoute::Nothing);
  const std::pair<PDFTool, OpenRoute> open[] = {
      {PDFTool::OCR, OpenRoute::OCR},         {PDFTool::Edit, OpenRoute::Edit},       {PDFTool::Merge, OpenRoute::Merge},
      {PDFTool::Images, OpenRoute::Images},   {PDFTool::Office, OpenRoute::Office},   {PDFTool::Convert, OpenRoute::Convert},
      {PDFTool::Compress, OpenRoute::Compress},
  };
  for (auto [tool, want] : open) EXPECT_EQ(openRoute(Page::PDF, tool, false), want) << codeOf(tool);

  EXPECT_EQ(saveRoute(Page::Text, PDFTool::Edit, PDFMode::Separate, PDFMode::Separate), SaveRoute::Text);
  EXPECT_EQ(saveRoute(Page::Home, PDFTool::Edit, PDFMode::Combined, PDFMode::Combined), SaveRoute::Ready);
  EXPECT_EQ(saveRoute(Page::About, PDFTool::Merge, PDFMode::Combined, PDFMode::Combined), SaveRoute::Ready);
  struct Save {
    PDFTool tool;
    PDFMode images, office;
    SaveRoute want;
  };
  // Each row sets the other tool's mode to the opposite value, which shows that only the tool's
  // own mode decides: for example, Images with office Separate still saves combined.
  for (const Save& s : {Save{PDFTool::OCR, PDFMode::Combined, PDFMode::Combined, SaveRoute::OCR},
                        Save{PDFTool::Edit, PDFMode::Combined, PDFMode::Combined, SaveRoute::Edit},
                        Save{PDFTool::Merge, PDFMode::Combined, PDFMode::Combined, SaveRoute::Merge},
                        Save{PDFTool::Images, PDFMode::Separate, PDFMode::Combined, SaveRoute::ImagesSeparate},
                        Save{PDFTool::Images, PDFMode::Combined, PDFMode::Separate, SaveRoute::ImagesCombined},
                        Save{PDFTool::Office, PDFMode::Combined, PDFMode::Separate, SaveRoute::OfficeSeparate},
                        Save{PDFTool::Office, PDFMode::Separate, PDFMode::Combined, SaveRoute::OfficeCombined},
                        Save{PDFTool::Convert, PDFMode::Combined, PDFMode::Combined, SaveRoute::Convert},
                        Save{PDFTool::Compress, PDFMode::Combined, PDFMode::Combined, SaveRoute::Compress}})
    EXPECT_EQ(saveRoute(Page::PDF, s.tool, s.images, s.office), s.want) << codeOf(s.tool);
}

// The file dialog answers with the next path of a list (empty: cancelled) and records each
// request; message boxes are recorded.
struct DialogScript {
  // Answers are used front first, one for each file dialog; requests and boxes record every call
  // in order for the assertions.
  std::vector<std::string> answers;
  std::vector<FileDialogRequest> requests;
  std::vector<MessageBoxRequest> boxes;
  // The lambdas capture this, so they write into this script's own vectors for as long as the seam
  // is in place.
  ScopedDialogSeam seam{DialogSeam{
      .messageBox =
          [this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            // Every message box reports 1 to its caller.
            return 1;
          },
      .fileDialog =
          [this](const FileDialogRequest& r) {
            requests.push_back(r);
            FileDialogReply reply;
            // No answer left, or an empty one, gives a reply whose ok is false, which reads as a
            // cancel; an empty answer is still used up.
            if (answers.empty() || answers.front().empty()) {
              if (!answers.empty()) answers.erase(answers.begin());
              return reply;
            }
            reply.ok = true;
            std::u16string b = toUTF16(answers.front());
            answers.erase(answers.begin());
            // The buffer is padded with zeros to the unit count the request asked for. When none
            // is asked, the path gets two zero units after it.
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
    currentPage = Page::Text;
    proSettings.History.clear();
  }
  void TearDown() override {
    currentPage = Page::Home;
    WorkspaceTest::TearDown();
  }
};

// fits is limit − 2 letters plus CR LF, exactly 500,000 bytes, and over is 500,001. The over file
// must give one box with the too-large text, an empty input and no history entry.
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
  // The fits file adds no box, and the input keeps all 500,000 bytes, so its CR LF survives
  // decoding as two bytes.
  EXPECT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(input.size(), textFileLimit);
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History[0].Action, "Matn ochilgan");
  // Both requests so far were open dialogs, one for each openCurrentFile call.
  EXPECT_EQ(d.requests.size(), 2u);
  EXPECT_FALSE(d.requests[0].save);

  // A file that cannot be decoded, or is not there, is shown and loads nothing.
  input.clear();
  // A missing file fails the size look, so readFile's error is shown as the second box and nothing
  // loads.
  d.answers = {dir_.file("missing.txt")};
  openCurrentFile();
  EXPECT_EQ(d.boxes.size(), 2u);
  EXPECT_EQ(input, "");
  // A cancelled dialog shows no box and loads nothing.
  d.answers = {""};  // cancelled
  openCurrentFile();
  EXPECT_EQ(d.boxes.size(), 2u);
}

TEST_F(TextFileShortcuts, SaveWritesTheOutputAsItIs) {
  DialogScript d;
  // An empty output must not open a save dialog.
  output = "";
  saveCurrent();
  EXPECT_TRUE(d.requests.empty());  // nothing to save: no dialog

  // Cyrillic text with CR LF ends must land on disk as these exact UTF-8 bytes, and the save must
  // add a history entry.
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
  // On Settings, Open goes Home even though the dialog is cancelled.
  currentPage = Page::Settings;
  d.answers = {""};
  openCurrentFile();
  EXPECT_EQ(currentPage, Page::Home);
  ASSERT_EQ(d.requests.size(), 1u);
  EXPECT_FALSE(d.requests[0].save);

  currentPage = Page::PDF;
  const PDFTool saved = pdfTool;
  pdfTool = PDFTool::OCR;
  const std::string a = dir_.file("a.pdf"), b = dir_.file("b.pdf");
  for (const auto& p : {a, b}) write(p, "%PDF-1.4\n1 0 obj << /Type /Pages /Count 1 >>");
  d.answers = {a};
  openCurrentFile();
  // The OCR tool takes the chosen file as its list. Saving then writes ocrText with each LF
  // written as CR LF.
  EXPECT_EQ(ocrFiles, std::vector<std::string>{a});
  ocrText = "Matn\nOCR";
  const std::string txt = dir_.file("OCR.txt");
  d.answers = {txt};
  saveCurrent();
  EXPECT_EQ(read(txt), "Matn\r\nOCR");
  // The Edit tool opens its picker with its own title and takes the chosen file as the editor's
  // path.
  pdfTool = PDFTool::Edit;
  d.answers = {b};
  openCurrentFile();
  EXPECT_EQ(editorPath, b);
  EXPECT_EQ(d.requests.back().title, "PDF tahrirlash");
  EXPECT_TRUE(d.boxes.empty());
  // The tool and the globals set here are restored so later tests start from the same state.
  pdfTool = saved;
  editorPath.clear();
  ocrFiles.clear();
  ocrText.clear();
}

}  // namespace
