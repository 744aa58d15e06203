// Quoting of Windows command lines (the rules CommandLineToArgvW undoes).
#include "core/base/process.h"

#include <gtest/gtest.h>

TEST(ProcessQuoting, ArgumentsSurviveTheWindowsRules) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
  // Backslashes count only before a quote or the closing quote. For a\\"b the two become four,
  // plus one to escape the quote. The trailing one in "C:\Program Files\" is doubled. "trail\\"
  // has nothing to quote, so it stays bare. An empty argument becomes "" so it is not lost. % & |
  // ^ < > force no quotes; only the space does.
  for (Case k : {Case{"plain", "plain"},
                 Case{"", "\"\""},
                 Case{"with space", "\"with space\""},
                 Case{"tab\there", "\"tab\there\""},
                 Case{R"(say "hi")", R"("say \"hi\"")"},
                 Case{R"(C:\Program Files\)", R"("C:\Program Files\\")"},
                 Case{R"(C:\dir\file.txt)", R"(C:\dir\file.txt)"},
                 Case{R"(a\\"b)", R"("a\\\\\"b")"},
                 Case{R"(trail\\)", R"(trail\\)"},
                 Case{"%1", "%1"},
                 Case{"100% & | ^ < >", "\"100% & | ^ < >\""},
                 Case{"O‘zbek fayl.docx", "\"O‘zbek fayl.docx\""}}) {
    EXPECT_EQ(quoteWindowsArg(k.arg), k.quoted) << k.arg;
  }
  // The program path has no space, so it stays bare.
  EXPECT_EQ(windowsCommandLine(R"(C:\Windows\system32\reg.exe)", {"query", R"(HKCU\Software\A B)", "/v", "x"}),
            R"(C:\Windows\system32\reg.exe query "HKCU\Software\A B" /v x)");
}

// A comma is quoted only in a switch's value: the readers that split at commas (Explorer) take the
// switch bare, and rundll32 takes "dll,entry" bare or not at all.
TEST(ProcessQuoting, CommasOnlyInASwitchsValue) {
  struct Case {
    const char* arg;
    const char* plain;
    const char* value;
  };
  // Each case gives the plain form and the form after a switch ending in a comma; "a, b" is quoted
  // either way because of its space.
  for (Case k : {Case{"a,b", "a,b", "\"a,b\""},
                 Case{"/select,", "/select,", "\"/select,\""},
                 Case{R"(C:\a,b\)", R"(C:\a,b\)", R"("C:\a,b\\")"},
                 Case{"a, b", "\"a, b\"", "\"a, b\""},
                 Case{R"(say "a,b")", R"("say \"a,b\"")", R"("say \"a,b\"")"},
                 Case{"plain", "plain", "plain"}}) {
    EXPECT_EQ(quoteWindowsArg(k.arg), k.plain) << k.arg;
    EXPECT_EQ(quoteWindowsArg(k.arg, true), k.value) << k.arg;
  }
  // "url.dll,FileProtocolHandler" does not end in a comma, so the URL after it stays bare despite
  // its comma.
  EXPECT_EQ(windowsCommandLine(R"(C:\Windows\system32\rundll32.exe)", {"url.dll,FileProtocolHandler", "https://e.uz/?a=1,2"}),
            R"(C:\Windows\system32\rundll32.exe url.dll,FileProtocolHandler https://e.uz/?a=1,2)");
  // "/d" does not end in a comma, so the icon path with ",0" stays bare.
  EXPECT_EQ(windowsCommandLine("reg.exe", {"add", R"(HKCU\A)", "/v", "Icon", "/d", R"(C:\D\Dokvela.exe,0)", "/f"}),
            R"(reg.exe add HKCU\A /v Icon /d C:\D\Dokvela.exe,0 /f)");
  // Only an argument right after one ending in a comma is quoted. "/select," follows "C:\a,b" and
  // so stays bare itself.
  EXPECT_EQ(windowsCommandLine("explorer.exe", {"/e,", "C:\\a,b", "/select,", "C:\\c,d"}),
            R"(explorer.exe /e, "C:\a,b" /select, "C:\c,d")");
}
