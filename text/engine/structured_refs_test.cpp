#include "text/engine/structured_refs.h"

#include <gtest/gtest.h>

namespace {

// Jadval1 with renamed columns; Boshqa has a column "Ism" too, not renamed.
const std::vector<StructuredRefTable> tables = {
    {"jadval1",
     {{"ism", "Исм"}, {"familiya", "Фамилия"}, {"ota ona", "Ота она"}, {"# yosh", "# Ёш"}, {"mano", "Ma'no"},
      {"[eski]", "[Эски]"}, {"shahar", "Шаҳар"}}},
    {"boshqa", {}},
};

// The formula with every rename applied.
std::string renamed(std::string_view formula, const StructuredRefScan& scan) {
  std::string out(formula);
  for (auto r = scan.Renames.rbegin(); r != scan.Renames.rend(); ++r) out.replace(r->At, r->Size, r->Text);
  return out;
}

TEST(StructuredRefs, RenamedColumnsAreFollowedAndNothingElse) {
  struct Case {
    const char* Before;
    const char* After;
    size_t Implicit{std::string_view::npos};
  };
  const Case cases[] = {
      {"Jadval1[Ism]", "Jadval1[Исм]"},
      {"jadval1[ISM]*2", "jadval1[Исм]*2"},  // names are matched without regard to case
      {"Jadval1[[#This Row],[Ism]]", "Jadval1[[#This Row],[Исм]]"},
      {"SUM(Jadval1[[Ism]:[Familiya]])", "SUM(Jadval1[[Исм]:[Фамилия]])"},
      {"Jadval1[[#Headers],[#Data],[Ism]:[Shahar]]", "Jadval1[[#Headers],[#Data],[Исм]:[Шаҳар]]"},
      {"Jadval1[ [#Data] , [ Ism ] ]", "Jadval1[ [#Data] , [Исм] ]"},
      {"Jadval1[[#This Row],Ism]", "Jadval1[[#This Row],Исм]"},
      {"[@Ism]+[@[Ota ona]]", "[@Исм]+[@[Ота она]]", 0},  // the table the formula's place implies
      {"Jadval1[@Familiya]", "Jadval1[@Фамилия]"},
      {"Jadval1['# Yosh]", "Jadval1['# Ёш]"},          // an escaped "#" is no keyword
      {"Jadval1['[Eski']]&1", "Jadval1['[Эски']]&1"},  // escaped brackets
      {"Jadval1[Mano]", "Jadval1[[Ma''no]]"},          // a new "'" is escaped, the bare name bracketed
      {"Jadval1[@Mano]", "Jadval1[@[Ma''no]]"},
      {"Jadval1[[Mano]]", "Jadval1[[Ma''no]]"},
      {"Jadval1[Ota ona]", "Jadval1[Ота она]"},
      {"IF(A1=\"x]\",Jadval1[Ism],\"Jadval1[Ism]\")", "IF(A1=\"x]\",Jadval1[Исм],\"Jadval1[Ism]\")"},
      {"\"a\"\"Jadval1[Ism]\"", "\"a\"\"Jadval1[Ism]\""},  // a doubled quote stays inside the literal
      {"[0]!Jadval1[Ism]", "[0]!Jadval1[Исм]"},            // this workbook
      // Left alone: another table's column of the same name, a column not renamed, other names,
      // sheet names, other workbooks, keywords.
      {"Boshqa[Ism]+Boshqa[[#This Row],[Ism]]", "Boshqa[Ism]+Boshqa[[#This Row],[Ism]]"},
      {"Jadval1[Yil]+Jadval1[#Totals]+Jadval1[]", "Jadval1[Yil]+Jadval1[#Totals]+Jadval1[]"},
      {"XJadval1[Ism]+Jadval12[Ism]+Jadval1.x[Ism]", "XJadval1[Ism]+Jadval12[Ism]+Jadval1.x[Ism]"},
      {"'Jadval1[Ism]'!A1+[1]Sheet1!A1+[2]!Ism", "'Jadval1[Ism]'!A1+[1]Sheet1!A1+[2]!Ism"},
      {"Kitob.xlsx!Jadval1[Ism]+'C:\\[K.xlsx]S'!A1", "Kitob.xlsx!Jadval1[Ism]+'C:\\[K.xlsx]S'!A1"},
      {"Ism+SUM(A1:A3)", "Ism+SUM(A1:A3)"},
      {"[Ism]", "[Ism]", 1},  // implied Boshqa
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before);
    const StructuredRefScan scan = scanStructuredRefs(c.Before, tables, c.Implicit);
    EXPECT_EQ(renamed(c.Before, scan), c.After);
    EXPECT_TRUE(scan.Unsound.empty());
    for (const StructuredRefRename& r : scan.Renames) EXPECT_EQ(r.Column.first, 0u);
  }
}

// Where no rename can follow, the renamed columns the formula may name are told.
TEST(StructuredRefs, WhatCannotBeFollowedIsTold) {
  struct Case {
    const char* Formula;
    std::vector<RenamedColumn> Unsound;
  };
  const Case cases[] = {
      {"[@Ism]+[Shahar]+[@Yil]", {{0, "ism"}, {0, "shahar"}}},  // no table implied
      {"Jadval1[Ism", {{0, "ism"}}},                            // cannot be read: any mention counts
      {"Jadval1[[Ism]]]+[a[b]+FAMILIYA", {{0, "familiya"}, {0, "ism"}}},
      {"Boshqa[Ism", {{0, "ism"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    const StructuredRefScan scan = scanStructuredRefs(c.Formula, tables, std::string_view::npos);
    EXPECT_TRUE(scan.Renames.empty());
    EXPECT_EQ(scan.Unsound, c.Unsound);
  }
}

// Every old name a text holds is found, the names inside one another, overlapping or sharing
// their ends included; letter case aside.
TEST(StructuredRefs, EveryNameInAText) {
  const std::vector<StructuredRefTable> overlapping = {
      {"t1", {{"a", "x"}, {"ab", "x"}, {"bab", "x"}, {"abc", "x"}, {"исм", "x"}}},
      {"t2", {{"ab", "y"}, {"cab", "y"}, {"bc", "y"}}},
  };
  struct Case {
    const char* Text;
    std::vector<RenamedColumn> Found;
  };
  const Case cases[] = {
      {"", {}},
      {"xyz", {}},
      {"BAB", {{0, "a"}, {0, "ab"}, {0, "bab"}, {1, "ab"}}},
      {"caBC", {{0, "a"}, {0, "ab"}, {0, "abc"}, {1, "ab"}, {1, "bc"}, {1, "cab"}}},
      {"zbc+ИСМ", {{0, "исм"}, {1, "bc"}}},
      {"ac", {{0, "a"}}},
  };
  const StructuredRefIndex index(overlapping);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(renamedColumnsIn(c.Text, overlapping, &index), c.Found);
  }
}

TEST(StructuredRefs, SpecifiersAsWritten) {
  std::vector<std::string> seen;
  EXPECT_TRUE(forEachStructuredRefColumn("T[[#This Row],['#N]:[b '] c]]+[@x]+\"T[y]\"", [&](const StructuredRefColumn& c) {
    seen.push_back(std::string(c.Table) + "|" + c.Name + "|" + (c.Bracketed ? "[]" : "-"));
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"T|#N|[]", "T|b ] c|[]", "|x|-"}));
  EXPECT_FALSE(forEachStructuredRefColumn("T[a]+T[[b]", [](const StructuredRefColumn&) {}));
  EXPECT_EQ(foldName("ИСМ Ўқ Oʻ"), "исм ўқ oʻ");
}

}  // namespace
