// Quoting of Windows command lines (the rules CommandLineToArgvW undoes).
#include "core/base/process.h"

#include <gtest/gtest.h>

TEST(ProcessQuoting, ArgumentsSurviveTheWindowsRules) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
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
  EXPECT_EQ(windowsCommandLine(R"(C:\Windows\system32\reg.exe)", {"query", R"(HKCU\Software\A B)", "/v", "x"}),
            R"(C:\Windows\system32\reg.exe query "HKCU\Software\A B" /v x)");
}
