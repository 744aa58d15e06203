/*
 * Exercises the settings and professional files through their public calls: where the folder goes,
 * what each field keeps when decoded, how load copies values into the runtime globals, and how a
 * save replaces the file by way of a temporary one. The SettingsFolderTest fixture supplies the
 * folder, read, write and the global copies, and resets them per test. Interrupted saves are
 * produced for real by forking a child under a file-size limit, so the parent can check the old
 * file afterwards. Damaged professional.json files are checked to be moved aside whole, with one
 * notice per damage.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "core/shared/history.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings_test_env.h"
#include "tests/fake_window.h"

namespace {

// The exact bytes encodeSettings writes for defaultSettings(): keys in the order of the settings
// table, two-space indent, no trailing newline. Tests compare whole texts against it, so a change
// of table order or of a default changes this text too.
const char* defaultSettingsJSON = R"({
  "default_direction": "lattocyr",
  "auto_save": false,
  "open_folder_after_save": false,
  "remember_last_folder": true,
  "add_telegram_suffix": true,
  "launch_at_windows_startup": false,
  "default_pdf_tool": "images",
  "image_pdf_mode": "combined",
  "office_pdf_mode": "combined",
  "compression_level": "recommended",
  "pdf_convert_target": "jpg",
  "last_folder": ""
})";

// ordered_json keeps the file's key order, so comparing two results checks order as well as the
// set of keys; the text must be valid JSON, as parse throws otherwise.
std::vector<std::string> keysOf(std::string_view text) {
  std::vector<std::string> keys;
  auto j = nlohmann::ordered_json::parse(text);
  for (auto& [k, v] : j.items()) keys.push_back(k);
  return keys;
}

}  // namespace

// A config folder that is empty or only whitespace counts as blank and the temporary folder is
// used instead; either way the same subfolder name is appended, so "   \t" gives the same result
// as "".
TEST(SettingsFolder, BlankConfigFolderFallsBackToTemporaryFolder) {
  struct Case {
    const char* config;
    const char* expected;
  } cases[] = {
      {"/home/u/.config", "/home/u/.config/Qorvanex"},
      {"", "/tmp/x/Qorvanex"},
      {"   \t", "/tmp/x/Qorvanex"},
  };
  for (const auto& c : cases) EXPECT_EQ(settingsFolderFor(c.config, "/tmp/x"), c.expected) << "[" << c.config << "]";
}

// Each choice accepts only its exact lower-case code; another case ("CyrToLat"), an unknown code
// or the refused "ocr" leaves the default, which the next save writes back.
TEST(SettingsValidation, EachFieldKeepsOnlyItsValues) {
  struct Case {
    const char* key;
    const char* value;
    const char* kept;
  } cases[] = {
      {"default_direction", "cyrtolat", "cyrtolat"},
      {"default_direction", "CyrToLat", "lattocyr"},
      {"default_direction", "latin", "lattocyr"},
      {"default_pdf_tool", "images", "images"},
      {"default_pdf_tool", "office", "office"},
      {"default_pdf_tool", "merge", "merge"},
      {"default_pdf_tool", "compress", "compress"},
      {"default_pdf_tool", "convert", "convert"},
      {"default_pdf_tool", "edit", "edit"},
      {"default_pdf_tool", "ocr", "images"},
      {"default_pdf_tool", "Merge", "images"},
      {"image_pdf_mode", "separate", "separate"},
      {"image_pdf_mode", "single", "combined"},
      {"office_pdf_mode", "separate", "separate"},
      {"office_pdf_mode", "Separate", "combined"},
      {"compression_level", "low", "low"},
      {"compression_level", "extreme", "extreme"},
      {"compression_level", "high", "recommended"},
      {"pdf_convert_target", "word", "word"},
      {"pdf_convert_target", "powerpoint", "powerpoint"},
      {"pdf_convert_target", "excel", "excel"},
      {"pdf_convert_target", "pptx", "jpg"},
      {"pdf_convert_target", "", "jpg"},
      {"last_folder", "C:\\Hujjatlar\\Yangi", "C:\\Hujjatlar\\Yangi"},
  };
  // Each case is a file holding only that one key, so every other field takes its default.
  for (const auto& c : cases) {
    // What is kept is what the next save writes.
    const auto saved = nlohmann::json::parse(encodeSettings(decodeSettings(nlohmann::json{{c.key, c.value}}.dump())));
    EXPECT_EQ(saved.at(c.key), c.kept) << c.key << "=" << c.value;
  }
}

// Bools are kept as the file gives them, except add_telegram_suffix, which validateSettings always
// sets to true.
TEST(SettingsValidation, BoolsAsReadSuffixAlwaysOnWrongTypesKeepDefaults) {
  auto s = decodeSettings(R"({"auto_save": true, "open_folder_after_save": true, "remember_last_folder": false,
    "add_telegram_suffix": false, "launch_at_windows_startup": true})");
  EXPECT_TRUE(s.AutoSave);
  EXPECT_TRUE(s.OpenFolderAfterSave);
  EXPECT_FALSE(s.RememberLastFolder);
  EXPECT_TRUE(s.AddTelegramSuffix);
  EXPECT_TRUE(s.LaunchAtWindowsStartup);

  // A value of the wrong type (text for a bool, a number for a text, 0 for a bool) keeps that
  // field's default while the valid default_direction beside it is still read: one bad field does
  // not spoil the others.
  s = decodeSettings(R"({"auto_save": "yes", "default_direction": "cyrtolat", "last_folder": 3, "remember_last_folder": 0})");
  EXPECT_FALSE(s.AutoSave);
  EXPECT_EQ(s.DefaultDirection, Direction::CyrToLat);
  EXPECT_EQ(s.LastFolder, "");
  EXPECT_TRUE(s.RememberLastFolder);
}

// Loading with no file leaves defaults and writes nothing; the first save then writes every key in
// table order, not only the one changed.
TEST_F(SettingsFolderTest, NoFolderYetLoadsDefaultsAndFirstSaveWritesAllKeys) {
  loadSettings();
  EXPECT_EQ(encodeSettings(appSettings), defaultSettingsJSON);
  EXPECT_FALSE(std::filesystem::exists(toPath(folder() + "/settings.json")));
  EXPECT_TRUE(std::filesystem::is_directory(toPath(folder())));  // made by settingsPath

  appSettings.AutoSave = true;
  saveSettings();
  std::string written = read(folder() + "/settings.json");
  EXPECT_EQ(keysOf(written), keysOf(defaultSettingsJSON));
  // Looking for the key between a newline and a comma checks both the value and the two-space
  // layout.
  EXPECT_NE(written.find("\n  \"auto_save\": true,\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((folder() + "/settings.json").c_str(), &st), 0);
  // settings.json gets 0644, unlike professional.json, which is checked for 0600 further down.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// loadSettings also copies the decoded choices into the runtime globals read by the rest of the
// program.
TEST_F(SettingsFolderTest, LoadFillsRuntimeCopiesAndSuffixIsWrittenBackTrue) {
  write(folder() + "/settings.json", R"({"default_direction": "cyrtolat", "default_pdf_tool": "merge",
    "image_pdf_mode": "separate", "office_pdf_mode": "separate", "compression_level": "extreme",
    "pdf_convert_target": "excel", "add_telegram_suffix": false})");
  loadSettings();
  EXPECT_EQ(direction, Direction::CyrToLat);
  EXPECT_EQ(pdfTool, PDFTool::Merge);
  EXPECT_EQ(imagePDFMode, PDFMode::Separate);
  EXPECT_EQ(officePDFMode, PDFMode::Separate);
  EXPECT_EQ(compressionLevel, Compression::Extreme);
  EXPECT_EQ(pdfConvertTarget, ConvertTarget::Excel);
  // The stored false suffix was read as true, so the save writes true.
  saveSettings();
  EXPECT_NE(read(folder() + "/settings.json").find("\"add_telegram_suffix\": true"), std::string::npos);
}

// Every input that does not parse to an object loads defaults, and the save that follows replaces
// it; reloading the new LastFolder proves the file was rewritten.
TEST_F(SettingsFolderTest, CorruptOrTruncatedFileLoadsDefaultsAndNextSaveRepairsIt) {
  AppSettings custom;
  custom.DefaultDirection = Direction::CyrToLat;
  custom.AutoSave = true;
  custom.LastFolder = "/home/u/Hujjatlar";
  std::string good = encodeSettings(custom);
  std::vector<std::string> broken = {"", "{", "not json", "\xEF\xBB\xBF{\"auto_save\": tru", "[true]"};
  // Even the cut that drops only the closing brace leaves text that does not parse.
  for (size_t cut : {good.size() / 3, good.size() / 2, good.size() - 1}) broken.push_back(good.substr(0, cut));
  for (const auto& bytes : broken) {
    write(folder() + "/settings.json", bytes);
    loadSettings();
    EXPECT_EQ(encodeSettings(appSettings), defaultSettingsJSON) << bytes;
    appSettings.LastFolder = "/srv/x";
    saveSettings();
    loadSettings();
    EXPECT_EQ(appSettings.LastFolder, "/srv/x") << bytes;
  }
}

// The startup hook is replaced so the reset's registry call is recorded and made to fail; its
// failure does not stop the reset.
TEST_F(SettingsFolderTest, ResetRemovesRunEntryEmptiesLastFolderAndLeavesProfessionalAlone) {
  std::vector<bool> runCalls;
  settingsHooks().applyWindowsStartup = [&](bool on) -> Status {
    runCalls.push_back(on);
    return fail("reg: access denied");  // ignored by the reset
  };
  proSettings.Theme = "Dark";
  proSettings.Rules.pop_back();
  addHistory("/tmp/a.docx", "Ochilgan");
  std::string pro = read(proPath());

  appSettings.LaunchAtWindowsStartup = true;
  appSettings.LastFolder = "/home/u";
  appSettings.DefaultDirection = Direction::CyrToLat;
  pdfTool = PDFTool::Merge;
  FakeWindow window;
  resetSettingsToDefaults();
  EXPECT_TRUE(runCalls.empty()) << "the Run entry is removed off the UI thread";
  window.settle();
  EXPECT_EQ(runCalls, std::vector<bool>{false});
  EXPECT_EQ(encodeSettings(appSettings), defaultSettingsJSON);
  EXPECT_EQ(read(settingsPath()), defaultSettingsJSON);
  EXPECT_EQ(direction, Direction::LatToCyr);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_EQ(read(proPath()), pro);
  EXPECT_EQ(proSettings.Theme, "Dark");
  // Six: the seven default rules less the one popped above, kept because the reset touches only
  // settings.json.
  EXPECT_EQ(proSettings.Rules.size(), 6u);
  EXPECT_EQ(proSettings.History.size(), 1u);

  // The second reset finds LaunchAtWindowsStartup already false, so the hook is not called again.
  resetSettingsToDefaults();  // the Run entry is off now: nothing to remove
  window.settle();
  EXPECT_EQ(runCalls.size(), 1u);
}

// Decoding empty bytes yields the professional defaults: seven rules, these switches and the
// "Blue" theme.
TEST(ProSettingsFile, DefaultsRulesAndKeyOrder) {
  auto p = decodePro("");
  ASSERT_EQ(p.Rules.size(), 7u);
  EXPECT_EQ(p.Rules[4].Latin, "O\u2018zbekiston");
  EXPECT_EQ(p.Rules[4].Cyrillic, "Ўзбекистон");
  EXPECT_EQ(p.Rules[4].Category, "Tashkilot / joy");
  EXPECT_EQ(p.Rules[6].Latin, "AI");
  EXPECT_EQ(p.Rules[6].Cyrillic, "\u0421\u0418");
  EXPECT_EQ(p.Rules[0].Category, "Ism-familiya");
  EXPECT_TRUE(p.Smart && p.ProtectLinks && p.ProtectCaps && p.AutoUpdate);
  EXPECT_FALSE(p.Hotkeys || p.Explorer);
  EXPECT_EQ(p.Theme, "Blue");

  std::string text = encodePro(p);
  // The key order follows the professional table; history is null because nothing was recorded
  // yet.
  EXPECT_EQ(keysOf(text), (std::vector<std::string>{"smart", "protect_links", "protect_caps", "rules", "theme",
                                                    "hotkeys", "explorer", "auto_update", "update_url", "history"}));
  EXPECT_NE(text.find("\n  \"history\": null\n"), std::string::npos);
  // Rule members are written as latin, cyrillic, category, at six spaces of indent.
  EXPECT_NE(text.find("\"latin\": \"Tovmir\",\n      \"cyrillic\": \"Товмир\",\n      \"category\""), std::string::npos);

  p.Rules[0].Latin = "changed";
  EXPECT_EQ(decodePro("").Rules[0].Latin, "Tovmir");  // every load builds a new list
}

// An empty list and null both give no rules; a missing or non-list rules key keeps the seven
// defaults; an unknown member such as "x" is ignored.
TEST(ProSettingsFile, ListsFromTheFile) {
  EXPECT_TRUE(decodePro(R"({"rules": []})").Rules.empty());
  EXPECT_TRUE(decodePro(R"({"rules": null})").Rules.empty());
  EXPECT_EQ(decodePro(R"({"theme": "Dark"})").Rules.size(), 7u);
  EXPECT_EQ(decodePro(R"({"rules": "none"})").Rules.size(), 7u);
  auto p = decodePro(R"({"rules": [{"latin": "Qarshi", "cyrillic": "Қарши", "category": "Tashkilot / joy", "x": 1}],
                         "theme": 4, "hotkeys": true})");
  ASSERT_EQ(p.Rules.size(), 1u);
  EXPECT_EQ(p.Rules[0].Cyrillic, "Қарши");
  // A theme of the wrong type keeps "Blue" while hotkeys in the same file is still read.
  EXPECT_EQ(p.Theme, "Blue");
  EXPECT_TRUE(p.Hotkeys);

  // null history stays null; an emptied one is written as an empty list.
  EXPECT_NE(encodePro(decodePro(R"({"history": null})")).find("\"history\": null"), std::string::npos);
  // Reading an array sets HistoryRecorded, so an emptied list is written back as [] rather than
  // null.
  EXPECT_NE(encodePro(decodePro(R"({"history": []})")).find("\"history\": []"), std::string::npos);
}

// decodePro takes the file's update_url, but loadPro then puts updateAddressSetting over it, and
// the save writes that value; the theme next to it is kept.
TEST_F(SettingsFolderTest, UpdateAddressReplacesTheFilesValue) {
  write(proPath(), R"({"update_url": "http://evil.example/x.exe", "theme": "Light"})");
  loadPro();
  EXPECT_EQ(proSettings.UpdateURL, updateAddressSetting);
  EXPECT_EQ(proSettings.Theme, "Light");
  savePro();
  EXPECT_NE(read(proPath()).find("\"update_url\": \"https://updates.example/Dokvela.exe\""), std::string::npos);
}

// A rule with a spelling of more than 100 code points would make long texts slow to convert: it
// is left out when the file is read, and the user is told once how many went.
TEST_F(SettingsFolderTest, RulesTooLongAreLeftOutWithANotice) {
  // One hundred two-byte letters: the limit counts code points, so this 200-byte spelling is still
  // kept.
  std::string cyr100;
  for (int k = 0; k < 100; ++k) cyr100 += "ш";
  const std::string latin100(100, 'a');
  const auto rule = [](const std::string& latin, const std::string& cyrillic) {
    return R"({"latin": ")" + latin + R"(", "cyrillic": ")" + cyrillic + R"(", "category": "Istisno"})";
  };
  // Four rules: both spellings at exactly 100, Latin at 101, a short one, Cyrillic at 101; the two
  // at 101 go and the other two keep their order.
  write(proPath(), "{\"rules\": [" + rule(latin100, cyr100) + ", " + rule(latin100 + "a", "ш") + ", " +
                       rule("Qarshi", "Қарши") + ", " + rule("a", cyr100 + "ш") + "]}");
  size_t dropped = 0;
  const ProSettings decoded = decodePro(read(proPath()), &dropped);
  EXPECT_EQ(dropped, 2u);
  ASSERT_EQ(decoded.Rules.size(), 2u);
  EXPECT_EQ(decoded.Rules[0].Latin, latin100);
  EXPECT_EQ(decoded.Rules[1].Latin, "Qarshi");

  // loadPro keeps the count as a notice that is handed out once and then empty; a later file with
  // no long rules leaves none.
  loadPro();
  EXPECT_EQ(proSettings.Rules.size(), 2u);
  EXPECT_EQ(takeProRescueNotice(), "Istisno lug‘atidagi 2 ta qoida 100 belgidan uzun bo‘lgani uchun olib tashlandi.");
  EXPECT_EQ(takeProRescueNotice(), "");
  write(proPath(), "{\"rules\": [" + rule("Qarshi", "Қарши") + "]}");
  loadPro();
  EXPECT_EQ(takeProRescueNotice(), "");
}

// Two saves in a row, so the second rename must replace a file that exists; afterwards the file
// equals the memory's encoding and no temporary of this copy is left.
TEST_F(SettingsFolderTest, SavesRoundTripAndReplaceTheOldFileEveryTime) {
  proSettings.Rules.push_back({"Jizzax", "Жиззах", "Tashkilot / joy"});
  savePro();
  proSettings.Theme = "System";
  proSettings.History = {{"/d/ҳисобот.docx", "Office → PDF", "2025-01-31 09:05"}};
  proSettings.HistoryRecorded = true;
  savePro();  // the second rename must replace the first file
  EXPECT_EQ(read(proPath()), encodePro(proSettings));
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(proPath()))));
  struct stat st {};
  ASSERT_EQ(stat(proPath().c_str(), &st), 0);
  // professional.json is written readable only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ProSettings saved = proSettings;
  saved.UpdateURL = updateAddressSetting;  // put in by every load
  proSettings = {};
  loadPro();
  EXPECT_EQ(encodePro(proSettings), encodePro(saved));
}

// The first save is small enough that the child's limit of its size plus 100 bytes lets the old
// file stand but not the new one.
TEST_F(SettingsFolderTest, SaveInterruptedHalfWayLeavesTheOldFile) {
  savePro();
  std::string before = read(proPath());
  ASSERT_LT(before.size(), 4096u);

  // The next save is much larger; the child process is killed by the file-size limit in the
  // middle of writing it, like a crash or a power cut.
  for (int i = 0; i < 200; ++i) proSettings.History.push_back({"/srv/papka/fayl" + std::to_string(i) + ".pdf", "Ochilgan", "2025-01-31 09:05"});
  proSettings.HistoryRecorded = true;
  // More than three times the old size, so the child's write is sure to cross the limit part-way.
  ASSERT_GT(encodePro(proSettings).size(), 3 * before.size());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The limit is set in the child only; a write past it raises SIGXFSZ, whose default action
    // ends the child, which the parent checks as the cause.
    rlimit lim{static_cast<rlim_t>(before.size() + 100), static_cast<rlim_t>(before.size() + 100)};
    setrlimit(RLIMIT_FSIZE, &lim);
    savePro();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

  EXPECT_EQ(read(proPath()), before);  // the old file is whole
  // The half-written temporary file is the killed process's own, and the next copy that takes
  // the folder's lock removes it; none of it is read.
  const std::string stale = proPath() + "." + std::to_string(pid) + ".tmp";
  EXPECT_TRUE(std::filesystem::exists(toPath(stale)));
  EXPECT_LE(read(stale).size(), before.size() + 100);
  ProSettings kept = proSettings;
  loadPro();
  // The load read the old file, which held only defaults, and also cleared the stale temporary.
  EXPECT_TRUE(proSettings.History.empty());
  EXPECT_EQ(proSettings.Rules.size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(toPath(stale)));

  proSettings = kept;
  // A stale temporary that appears again is removed by the next successful save, which still
  // writes the whole file.
  write(stale, "{\"smart\": fal");  // left again by a copy killed meanwhile
  ASSERT_TRUE(savePro());
  EXPECT_EQ(read(proPath()), encodePro(kept));
  EXPECT_FALSE(std::filesystem::exists(toPath(stale)));
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(proPath()))));
}

TEST_F(SettingsFolderTest, SettingsSaveInterruptedHalfWayLeavesTheOldFile) {
  appSettings.LastFolder = "/home/u";
  saveSettings();
  std::string before = read(settingsPath());
  ASSERT_EQ(before, encodeSettings(appSettings));

  // The next save is larger; the child is killed by the file-size limit in the middle of it.
  appSettings.LastFolder = "/home/u/" + std::string(4000, 'p');
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit lim{static_cast<rlim_t>(before.size() + 100), static_cast<rlim_t>(before.size() + 100)};
    setrlimit(RLIMIT_FSIZE, &lim);
    saveSettings();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  EXPECT_EQ(read(settingsPath()), before);  // the old file is whole
  loadSettings();
  EXPECT_EQ(appSettings.LastFolder, "/home/u");

  // The next save replaces the stale ".tmp" and keeps the file's permission bits.
  appSettings.LastFolder = "/srv/x";
  saveSettings();
  EXPECT_EQ(read(settingsPath()), encodeSettings(appSettings));
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(settingsPath()))));
  struct stat st {};
  ASSERT_EQ(stat(settingsPath().c_str(), &st), 0);
  // Replacing the file keeps its 0644 bits.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(SettingsFolderTest, FailedTempWriteLeavesTheOldFile) {
  ASSERT_TRUE(savePro());
  std::string before = read(proPath());
  // A directory at this copy's temporary name makes the temporary write fail before the rename.
  std::filesystem::create_directory(toPath(ownTempName(proPath())));  // the .tmp cannot be written
  proSettings.Theme = "Dark";
  const Status failed = savePro();
  // The failure is returned as a Status whose message begins with the write error and the
  // temporary path.
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("faylni yozib bo‘lmadi: " + ownTempName(proPath())))
      << failed.error().message();
  EXPECT_EQ(read(proPath()), before);

  // The change stays this copy's, and its next save that succeeds carries it.
  std::filesystem::remove(toPath(ownTempName(proPath())));
  proSettings.AutoUpdate = false;
  ASSERT_TRUE(savePro());
  EXPECT_EQ(decodePro(read(proPath())).Theme, "Dark");
  EXPECT_FALSE(decodePro(read(proPath())).AutoUpdate);
}

namespace {

// The names in the settings folder that start with "professional.json.broken-".
std::vector<std::string> brokenCopies(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(toPath(folder)))
    if (auto n = pathString(e.path().filename()); n.starts_with("professional.json.broken-")) names.push_back(n);
  // directory_iterator gives no set order, so the names are sorted for stable results.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A trailing comma makes the file fail to parse; it loads as defaults and is moved aside byte for
// byte under a broken- name, and the next save writes a fresh file.
TEST_F(SettingsFolderTest, DamagedProfessionalJsonIsMovedAsideBeforeAnySave) {
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{.messageBox = [&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return 1;
  }}};
  // The user's dictionary and history with one stray trailing comma.
  ProSettings user;
  user.Rules = {{"Qarshi", "Қарши", "Tashkilot / joy"}};
  user.History = {{"/d/hisobot.docx", "Ochilgan", "2025-01-31 09:05"}};
  user.HistoryRecorded = true;
  std::string good = encodePro(user);
  const std::string damaged = good.substr(0, good.rfind('}')) + ",}";
  write(proPath(), damaged);

  loadPro();
  EXPECT_EQ(proSettings.Rules.size(), 7u);  // defaults in memory
  addHistory("/tmp/yangi.pdf", "Ochilgan");  // the first save after start-up
  auto copies = brokenCopies(folder());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read(folder() + "/" + copies[0]), damaged);  // the user's bytes, whole
  EXPECT_NE(read(proPath()).find("yangi.pdf"), std::string::npos);

  // The notice names the moved copy and is shown once per damage, however often it is asked for.
  showProRescueNotice();
  showProRescueNotice();  // once only
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Sozlamalar fayli o‘qilmadi va " + folder() + "/" + copies[0] +
                               " nomi bilan saqlab qo‘yildi. Dastur standart sozlamalar bilan ishlaydi.");

  // Damaged again in the same second: a second copy, the first one kept.
  write(proPath(), "{\"smart\": fal");
  loadPro();
  copies = brokenCopies(folder());
  ASSERT_EQ(copies.size(), 2u);
  std::set<std::string> kept{read(folder() + "/" + copies[0]), read(folder() + "/" + copies[1])};
  EXPECT_EQ(kept, (std::set<std::string>{damaged, "{\"smart\": fal"}));
  // Nothing remains at proPath right after this load, so the move happens on load, before any
  // save.
  EXPECT_FALSE(std::filesystem::exists(toPath(proPath())));  // nothing saved yet
  showProRescueNotice();
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(SettingsFolderTest, SoundOrMissingProfessionalJsonStaysWhereItIs) {
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{.messageBox = [&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return 1;
  }}};
  loadPro();  // no file yet
  // Wrong types decode to defaults and are not damage: no copy, no notice.
  write(proPath(), R"({"theme": 4, "rules": "none"})");  // wrong types: defaults, not damage
  loadPro();
  showProRescueNotice();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(brokenCopies(folder()).empty());

  // A file that cannot be read (here a folder in its place) is moved aside as well.
  std::filesystem::remove(toPath(proPath()));
  // A directory where the file should be cannot be read, so it too is moved aside, and the save
  // then writes a regular file.
  std::filesystem::create_directory(toPath(proPath()));
  loadPro();
  EXPECT_EQ(brokenCopies(folder()).size(), 1u);
  savePro();
  EXPECT_EQ(read(proPath()), encodePro(proSettings));
}

// brokenProPath appends the stamp; when that name exists it tries -2, -3 and so on, so with the
// plain name and -2 both taken it returns -3.
TEST(ProSettingsFile, BrokenCopyNeverOverwritesAnEarlierOne) {
  TempDir dir;
  const std::string pro = dir.file("professional.json");
  EXPECT_EQ(brokenProPath(pro, "20260131-090512"), pro + ".broken-20260131-090512");
  ASSERT_TRUE(writeFile(pro + ".broken-20260131-090512", "a"));
  ASSERT_TRUE(writeFile(pro + ".broken-20260131-090512-2", "b"));
  EXPECT_EQ(brokenProPath(pro, "20260131-090512"), pro + ".broken-20260131-090512-3");
}
