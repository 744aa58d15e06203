// The script runner against a shell stand-in for PowerShell, which logs its arguments, keeps a
// copy of its script and the script's mode, and then does what its first argument after the
// script says.
#include "core/base/powershell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/base/embedded.h"
#include "core/base/fs.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* standin = R"SH(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/args.log"
cp "$7" "$dir/script.copy"
stat -c %a "$7" > "$dir/mode.log"
case "$8" in
  hang) exec sleep 30 ;;
  fail) echo " broke "; exit 4 ;;
  *) echo "ran $8" ;;
esac
)SH";

struct Fixture {
  TempDir dir;
  PowerShellRun run;
  explicit Fixture(std::string mode) {
    run.Script = "render_pdf_preview.ps1";
    // The second argument has a space and quotes, to show it reaches the program as one unchanged
    // argument.
    run.Args = {std::move(mode), "a b \"c\""};
    run.Program = dir.file("powershell");
    run.TempDir = dir.path();
    EXPECT_TRUE(writeFile(run.Program, standin));
    fs::permissions(toPath(run.Program), fs::perms::owner_all);
  }
  // A log that was never written reads as empty.
  std::string read(const char* name) { return readFile(dir.file(name)).value_or(""); }
  std::string folder() { return powerShellScriptFolder(dir.path()); }
};

}  // namespace

TEST(PowerShell, WritesTheEmbeddedScriptRunsItAndRemovesIt) {
  Fixture f("ok");
  const PowerShellOutcome out = runPowerShellFile(f.run);
  ASSERT_TRUE(out.Process) << out.Process.error().message();
  EXPECT_FALSE(out.TimedOut);
  EXPECT_EQ(out.Process->ExitCode, 0);
  EXPECT_EQ(out.Process->Output, "ran ok\n");

  const std::string args = f.read("args.log");
  const std::string head = "-NoLogo\n-NoProfile\n-NonInteractive\n-ExecutionPolicy\nBypass\n-File\n";
  ASSERT_TRUE(args.starts_with(head)) << args;
  // The script path is the seventh printed line, the one right after the fixed head.
  const std::string script = args.substr(head.size(), args.find('\n', head.size()) - head.size());
  // printf prints each argument on a line of its own, so the argument with a space and quotes
  // comes out whole on one line.
  EXPECT_EQ(args.substr(head.size() + script.size()), "\nok\na b \"c\"\n");  // each argument as it was
  EXPECT_EQ(toPath(script).parent_path(), toPath(f.dir.path()) / "Qorvanex" / "scripts");
  const std::string name = pathString(toPath(script).filename());
  EXPECT_TRUE(name.ends_with("_render_pdf_preview.ps1")) << name;
  // The name is the nanosecond time followed by the run serial, both digits, then "_". The first
  // "_" is therefore the separator, even though the script name has underscores of its own.
  EXPECT_EQ(name.substr(0, name.find('_')).find_first_not_of("0123456789"), std::string::npos) << name;

  const auto text = powerShellScriptText("render_pdf_preview.ps1");
  ASSERT_TRUE(text && !text->empty());
  EXPECT_EQ(f.read("script.copy"), *text);
  // The stat line shows owner read and write only.
  EXPECT_EQ(f.read("mode.log"), "600\n");
  // owner_all plus read and execute for group and others is 0700 | 050 | 005 = 0755.
  EXPECT_EQ(fs::status(toPath(f.folder())).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_TRUE(fs::is_empty(toPath(f.folder())));
}

namespace {

std::string embeddedText(std::string_view name) {
  const auto bytes = embeddedFile(name);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The first line of a script that is neither blank nor a comment.
std::string firstStatement(const std::string& script) {
  size_t at = 0;
  while (at < script.size()) {
    // When there is no newline, find returns npos, so the last line ends at the text's end.
    const size_t end = std::min(script.find('\n', at), script.size());
    const std::string line = script.substr(at, end - at);
    // Skips blank lines, lines of only spaces, tabs or CR, and lines whose first visible character
    // is '#'. It returns the line from that character on.
    if (const size_t b = line.find_first_not_of(" \t\r"); b != std::string::npos && line[b] != '#') return line.substr(b);
    at = end + 1;
  }
  return {};
}

}  // namespace

// A line "#include <part>" is the part's text in its place.
TEST(PowerShell, SharedPartsArePutInPlace) {
  // The expected text is the script with the first occurrence of each include line, its newline
  // included, replaced by the part's text.
  const std::string runtime = embeddedText("windows_runtime_part.ps1"), bitmap = embeddedText("page_bitmap_part.ps1");
  ASSERT_FALSE(runtime.empty() || bitmap.empty());
  std::string want = embeddedText("render_pdf_editor_bitmap.ps1");
  for (const auto& [line, part] : {std::pair{"#include windows_runtime_part.ps1\n", runtime},
                                   std::pair{"#include page_bitmap_part.ps1\n", bitmap}}) {
    const size_t at = want.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    want.replace(at, std::string_view(line).size(), part);
  }
  EXPECT_EQ(powerShellScriptText("render_pdf_editor_bitmap.ps1").value_or(""), want);

  // Every script the program runs comes whole: its param block first (PowerShell takes it
  // nowhere else), no part left out, the runtime's waits defined where they are called.
  for (const EmbeddedFile& f : embeddedFiles()) {
    // Parts are not whole scripts and are skipped; only the scripts the program runs are checked.
    if (!f.Name.ends_with(".ps1") || f.Name.ends_with("_part.ps1")) continue;
    const auto text = powerShellScriptText(f.Name);
    ASSERT_TRUE(text) << f.Name << ": " << text.error().message();
    EXPECT_TRUE(firstStatement(*text).starts_with("param(")) << f.Name;
    EXPECT_EQ(text->find("#include"), std::string::npos) << f.Name;
    if (text->find("Wait-Operation (") != std::string::npos) {
      EXPECT_NE(text->find("function Wait-Operation"), std::string::npos) << f.Name;
    }
  }
}

TEST(PowerShell, FailuresTimeOutAndCancellation) {
  {
    Fixture f("fail");
    const PowerShellOutcome out = runPowerShellFile(f.run);
    ASSERT_TRUE(out.Process);  // an exit code is a result
    EXPECT_EQ(out.Process->ExitCode, 4);
    EXPECT_EQ(out.Process->Output, " broke \n");
    EXPECT_FALSE(out.TimedOut);
  }
  {
    Fixture f("ok");
    // The start fails after the script is written. The folder still ends empty because the
    // script's removal runs on that return too.
    f.run.Program = f.dir.file("no-such-powershell");
    const PowerShellOutcome out = runPowerShellFile(f.run);
    EXPECT_FALSE(out.Process);
    EXPECT_FALSE(out.TimedOut);
    EXPECT_TRUE(fs::is_empty(toPath(f.folder())));
  }
  {
    Fixture f("hang");
    // The 300 ms time-out ends a 30 s sleep, and TimedOut comes from the runner's TimedOut error
    // kind.
    f.run.Timeout = 300ms;
    const PowerShellOutcome out = runPowerShellFile(f.run);
    EXPECT_FALSE(out.Process);
    EXPECT_TRUE(out.TimedOut);
    EXPECT_TRUE(fs::is_empty(toPath(f.folder())));
  }
  {
    Fixture f("hang");
    // The time-out is long enough that the stop at 300 ms comes first, which gives a cancellation
    // error and leaves TimedOut false.
    f.run.Timeout = 20s;
    std::stop_source stop;
    f.run.Stop = stop.get_token();
    std::thread canceller([&] {
      std::this_thread::sleep_for(300ms);
      stop.request_stop();
    });
    const PowerShellOutcome out = runPowerShellFile(f.run);
    canceller.join();
    ASSERT_FALSE(out.Process);
    EXPECT_TRUE(out.Process.error().is(ErrorKind::Cancelled));
    EXPECT_FALSE(out.TimedOut);
    EXPECT_TRUE(fs::is_empty(toPath(f.folder())));
  }
}

TEST(PowerShell, AFolderThatCannotBeMadeFailsBeforeAnyRun) {
  Fixture f("ok");
  // A plain file where the first folder of the path goes makes create_directories fail.
  ASSERT_TRUE(writeFile(f.dir.file("Qorvanex"), "a file where the folder goes"));
  bool started = false;
  // The double only records whether the run got as far as starting a process.
  f.run.Start = [&](const ProcessRun&) -> Result<ProcessResult> {
    started = true;
    return ProcessResult{};
  };
  const PowerShellOutcome out = runPowerShellFile(f.run);
  ASSERT_FALSE(out.Process);
  EXPECT_TRUE(out.Process.error().message().starts_with("skriptlar papkasi yaratilmadi: ")) << out.Process.error().message();
  EXPECT_FALSE(started);
}
