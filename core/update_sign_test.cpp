// The release signing tool (tools/sign) writes what the program's update check accepts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/base/fs.h"
#include "core/base/process.h"
#include "core/base/strings.h"
#include "core/update_verify.h"
#include "tests/mock_update.h"
#include "tests/test_env.h"

namespace {

// Runs the signing tool whose path the build supplies as DOKVELA_SIGN_TOOL, with a 30-second
// limit.
Result<ProcessResult> tool(std::vector<std::string> args) {
  return runProcess(ProcessRun{DOKVELA_SIGN_TOOL, std::move(args), std::chrono::seconds(30), {}});
}

TEST(SignTool, SignsAReleaseThatTheUpdateCheckAccepts) {
  TempDir dir;
  const std::string secret = dir.file("maker.key");
  auto made = tool({"keygen", secret});
  ASSERT_TRUE(made && made->ExitCode == 0) << (made ? made->Output : made.error().message());
  const std::string publicHex(asciiTrim(made->Output));
  EXPECT_TRUE(parseUpdatePublicKey(publicHex)) << publicHex;
  // 128 hexadecimal characters, the 64-byte libsodium signing key written as text.
  EXPECT_EQ(asciiTrim(*readFile(secret)).size(), 128u);
  // Only the owner may read or write the secret key file.
  EXPECT_EQ(std::filesystem::status(toPath(secret)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A second keygen on the same file must fail rather than replace the key.
  auto again = tool({"keygen", secret});
  EXPECT_EQ(again->ExitCode, 1) << "an existing key is never overwritten";

  const std::string release = dir.file("Dokvela.exe");
  const std::string program = tinyWindowsPE(5000, 'r');
  ASSERT_TRUE(writeFile(release, program));
  // With neither key variable set, sign must exit with 3.
  unsetenv("DOKVELA_SIGNING_KEY");
  unsetenv("DOKVELA_SIGNING_KEY_FILE");
  auto unsigned_ = tool({"sign", release});
  EXPECT_EQ(unsigned_->ExitCode, 3) << unsigned_->Output;

  // Both ways of passing the key are tried. The old signature is deleted each round, so a leftover
  // file cannot satisfy the checks.
  for (bool fromFile : {true, false}) {
    std::filesystem::remove(toPath(release + ".sig"));
    if (fromFile) {
      setenv("DOKVELA_SIGNING_KEY_FILE", secret.c_str(), 1);
    } else {
      unsetenv("DOKVELA_SIGNING_KEY_FILE");
      setenv("DOKVELA_SIGNING_KEY", std::string(asciiTrim(*readFile(secret))).c_str(), 1);
    }
    auto signedRun = tool({"sign", release});
    ASSERT_TRUE(signedRun && signedRun->ExitCode == 0) << signedRun->Output;
    EXPECT_EQ(signedRun->Output.find(std::string(asciiTrim(*readFile(secret)))), std::string::npos)
        << "the secret is never printed";
    const std::string sig = *readFile(release + ".sig");
    EXPECT_EQ(sig.size(), 64u);
    EXPECT_TRUE(verifyUpdateSignature(program, sig, publicHex));
    EXPECT_EQ(tool({"verify", release, publicHex})->ExitCode, 0);
  }
  unsetenv("DOKVELA_SIGNING_KEY");
  setenv("DOKVELA_SIGNING_KEY", "00", 1);
  // A key too short to parse makes sign exit with 1.
  EXPECT_EQ(tool({"sign", release})->ExitCode, 1) << "a malformed key signs nothing";
  unsetenv("DOKVELA_SIGNING_KEY");

  // One appended byte is enough for the verify command to refuse the existing signature.
  ASSERT_TRUE(writeFile(release, program + "x"));
  EXPECT_EQ(tool({"verify", release, publicHex})->ExitCode, 1);
}

}  // namespace
