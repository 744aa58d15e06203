// The settings files on Windows (under Wine): the folder under %APPDATA% and its fallback, and
// both files replaced by MoveFileExW on every save, not only the first.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/fs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/base/utf.h"
#include "tests/test_env.h"

namespace {

// Converts the UTF-8 value to UTF-16 and sets APPDATA for this process only, so the settingsPath
// and proPath calls that follow in the tests see the temporary folder.
void setAppData(const std::string& value) {
  auto w = toUTF16(value);
  SetEnvironmentVariableW(L"APPDATA", reinterpret_cast<const wchar_t*>(w.c_str()));
}

class WinSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 32768 wide characters is the largest environment value Windows allows;
    // GetEnvironmentVariableW returns 0 when the variable is missing and the needed size when the
    // buffer is too small, so only a value that fully fit is kept in saved_.
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", buf, 32768);
    if (n > 0 && n < 32768) saved_ = fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
    // Every test then writes its settings under dir_, never under the real user profile.
    setAppData(dir_.path());
    proSettings = ProSettings{};
    appSettings = defaultSettings();
    updateAddressSetting = "https://updates.example/Dokvela.exe";
  }
  void TearDown() override { setAppData(saved_); }
  TempDir dir_;
  std::string saved_;
};

}  // namespace

// With APPDATA set, both files sit in the Qorvanex folder under it and that folder already exists;
// with APPDATA removed, the path falls back to the user's temporary folder.
TEST_F(WinSettingsTest, FolderUnderAppDataOrTheTemporaryFolder) {
  EXPECT_EQ(toPath(settingsPath()), toPath(dir_.path()) / "Qorvanex" / "settings.json");
  EXPECT_TRUE(std::filesystem::is_directory(toPath(dir_.path()) / "Qorvanex"));
  EXPECT_EQ(toPath(proPath()), toPath(dir_.path()) / "Qorvanex" / "professional.json");

  // A null value deletes the variable, not just empties it.
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  EXPECT_EQ(toPath(settingsPath()), toPath(userTempDir()) / "Qorvanex" / "settings.json");
}

// Each save over an existing professional.json must leave exactly the encoded current settings and
// no scratch file beside it; the loop ends on "System", so the reload checks the last write.
TEST_F(WinSettingsTest, EverySaveReplacesProfessionalJson) {
  savePro();
  std::string first = readFile(proPath()).value_or("");
  ASSERT_FALSE(first.empty());
  for (const char* theme : {"Dark", "Light", "System"}) {
    proSettings.Theme = theme;
    savePro();  // MoveFileExW must replace the existing file each time
    EXPECT_EQ(readFile(proPath()).value_or(""), encodePro(proSettings)) << theme;
    EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(proPath()))));
  }
  proSettings = ProSettings{};
  loadPro();
  EXPECT_EQ(proSettings.Theme, "System");
}

// Stale scratch files and a truncated settings.json are on disk before the first load; the
// truncated file yields AutoSave false, and later saves must still replace both files and remove
// their scratch names.
TEST_F(WinSettingsTest, StaleTempFileIsReplacedAndSettingsJsonRepaired) {
  ASSERT_TRUE(writeFile(ownTempName(proPath()), "{\"smart\": fal"));
  ASSERT_TRUE(writeFile(settingsPath(), "{\"auto_save\": tr"));
  ASSERT_TRUE(writeFile(ownTempName(settingsPath()), "{\"auto_save\": tr"));
  loadSettings();
  EXPECT_FALSE(appSettings.AutoSave);
  // Backslashes and Cyrillic letters check that the path survives a UTF-8 save and reload
  // unchanged.
  appSettings.LastFolder = "C:\\Hujjatlar\\Ўзбек";
  saveSettings();
  loadSettings();
  EXPECT_EQ(appSettings.LastFolder, "C:\\Hujjatlar\\Ўзбек");
  appSettings.AutoSave = true;
  saveSettings();  // settings.json is replaced by MoveFileExW too, every time
  EXPECT_EQ(readFile(settingsPath()).value_or(""), encodeSettings(appSettings));
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(settingsPath()))));

  proSettings.Hotkeys = true;
  savePro();
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(proPath()))));
  proSettings = ProSettings{};
  loadPro();
  EXPECT_TRUE(proSettings.Hotkeys);
}

// uniquePath returns the target while it is free and " (1)" once a result exists; overwriting with
// writeUserResult must leave the user's own "hisobot.tmp" untouched and record the target first in
// History.
TEST_F(WinSettingsTest, ResultsWithWindowsPaths) {
  std::string folder = dir_.path() + "\\papka.v2";
  CreateDirectoryW(reinterpret_cast<const wchar_t*>(toUTF16(folder).c_str()), nullptr);
  std::string target = folder + "\\hisobot";
  EXPECT_EQ(uniquePath(target).value(), target);
  ASSERT_TRUE(writeUserResult(target, "a", "PDF OCR"));
  EXPECT_EQ(uniquePath(target).value(), target + " (1)");
  ASSERT_TRUE(writeFile(target + ".tmp", "the user's own file"));
  ASSERT_TRUE(writeUserResult(target, "bb", "PDF OCR"));  // over the existing result (MoveFileExW)
  EXPECT_EQ(readFile(target).value_or(""), "bb");
  EXPECT_EQ(readFile(target + ".tmp").value_or(""), "the user's own file");
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(toPath(folder))) files += e.is_regular_file();
  // The two files are hisobot and hisobot.tmp.
  EXPECT_EQ(files, 2u);  // no scratch file left
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(toPath(proSettings.History[0].Path), toPath(target));
  // The folder is dropped and downloadSuffix goes before the extension.
  EXPECT_EQ(brandedDownloadName(folder + "\\natija.pdf"), "natija" + std::string(downloadSuffix) + ".pdf");
}

// The trailing comma makes the JSON invalid; one load and one save must leave exactly one
// "broken-" copy holding the original bytes and a freshly encoded professional.json.
TEST_F(WinSettingsTest, DamagedProfessionalJsonIsMovedAside) {
  const std::string damaged = "{\"theme\": \"Dark\",}";
  ASSERT_TRUE(writeFile(proPath(), damaged));
  loadPro();
  savePro();
  size_t copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(toPath(proPath()).parent_path())) {
    if (!pathString(e.path().filename()).starts_with("professional.json.broken-")) continue;
    ++copies;
    EXPECT_EQ(readFile(pathString(e.path())).value_or(""), damaged);
  }
  EXPECT_EQ(copies, 1u);
  EXPECT_EQ(readFile(proPath()).value_or(""), encodePro(proSettings));
}
