/*
 * Checks the keyword table and its binary search against each other, since the search works only
 * while the rows stay in ascending order. One test sends every name through FindKeyword and
 * expects its own row index back, another feeds it words that must miss, and the last compares
 * chosen rows field by field. Rows are stored by index, so a shifted row matters as much as a
 * wrong field.
 */
#include "config/keywords.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/text.h"

namespace tovrin {
namespace {

TEST(KeywordTable, EveryNameIsFoundAtItsIndexInAscendingOrder) {
  for (int i = 0; i < kKeywordCount; ++i) {
    const Text name = Widen(KeywordTable[i].name);
    EXPECT_EQ(FindKeyword(name.c_str()), i) << KeywordTable[i].name;
    // 27 characters and the ending zero fill the 28 bytes of `name`.
    EXPECT_LE(std::strlen(KeywordTable[i].name), 27u);
    if (i > 0) {
      // Strictly below zero, so a duplicate name fails as well as a misplaced one.
      EXPECT_LT(std::strcmp(KeywordTable[i - 1].name, KeywordTable[i].name), 0);
    }
  }
  // The loop above still passes when a row is inserted in order and the count raised; these fixed
  // numbers do not. A new row before `onfailure` would move it from 20 to 21, away from
  // kKwOnFailure.
  EXPECT_EQ(FindKeyword(u"appdomain"), 0);
  EXPECT_EQ(FindKeyword(u"catchup"), 4);
  EXPECT_EQ(FindKeyword(u"onfailure"), 20);
  EXPECT_EQ(FindKeyword(u"onstarthalvo"), 21);
  EXPECT_EQ(FindKeyword(u"outputlimit"), 23);
  EXPECT_EQ(FindKeyword(u"overlap"), 24);
  EXPECT_EQ(FindKeyword(u"runapp"), 29);
  EXPECT_EQ(FindKeyword(u"runappandwaitforclose"), 30);
  EXPECT_EQ(FindKeyword(u"timelimit"), 38);
  EXPECT_EQ(FindKeyword(u"writetolog"), 41);
}

// The search folds no case, so `Task` misses. `run` stops at its ending zero against the `a` of
// `runapp`, which counts as a difference, not a prefix match.
TEST(KeywordTable, RefusesNearMisses) {
  const char16_t* misses[] = {
      u"", u"Task", u"TASK", u"runApp", u"run", u"runappx", u"a", u"zzz", u"writetologs",
      u"runappandwaitforinputidlexx",   // 27 characters, not a keyword
      u"runappandwaitforinputidle_and_more", u"\u00e9", u"task ",
  };
  for (const char16_t* text : misses) {
    EXPECT_EQ(FindKeyword(text), -1) << Utf16ToUtf8(text);
  }
}

// Block rows carry a context bit as parameter: 4 is CtxJob, 2 is CtxTask.
TEST(KeywordTable, RowsCarryTheirKindContextsAttributesAndParameters) {
  struct Row {
    int index;
    ArgKind kind;
    uint32_t flags;
    uint32_t parameter;
    int32_t slot;
  } rows[] = {
      {kKwAppUser, ArgString, CtxTask | OwnsString, 0, -1},
      {kKwAppDomain, ArgString, CtxTask | OwnsString, 1, -1},
      {kKwAppPassword, ArgString, CtxTask | OwnsString, 2, -1},
      {kKwBeep, ArgNumberPair, CtxTask | Setting, 0, -1},
      {kKwGoto, ArgString, CtxTask | FlowControl | OwnsString, 3, -1},
      {kKwIf, ArgCondition, CtxTask | FlowControl, 0, -1},
      {kKwExit, ArgNone, CtxTask | FlowControl, 4, -1},
      {kKwJob, ArgBlock, CtxTop | LowercaseArg, 4, -1},
      {kKwTask, ArgBlock, CtxTop | CtxJob | LowercaseArg, 2, -1},
      {kKwOnStartHalvo, ArgBlock, CtxTop | LowercaseArg | SpecialTask, 2, 0},
      {kKwLogStart, ArgOnOff, CtxTask | LowercaseArg | Setting, 0x2000, -1},
      {kKwLogEnd, ArgOnOff, CtxTask | LowercaseArg | Setting, 0x4000, -1},
      {kKwResumeForRun, ArgOnOff, CtxJob | LowercaseArg | Setting, 1, -1},
      {kKwCatchUp, ArgCatchUp, CtxJob | LowercaseArg, 0, -1},
      {kKwOutputLimit, ArgOutputLimit, CtxJob, 0, -1},
      {kKwOnFailure, ArgFailureTask, CtxTop | CtxJob | LowercaseArg, 0, -1},
      {kKwOverlap, ArgOverlap, CtxJob | LowercaseArg, 0, -1},
      {kKwTimeLimit, ArgTimeLimit, CtxJob, 0, -1},
      {kKwSleep, ArgNumber, CtxTask | Setting, 1, -1},
      {kKwWaitThreads, ArgNumber, CtxTop | Setting, 0, -1},
      {kKwWriteToLog, ArgText, CtxTask | OwnsString | KeepsStatus, 0, -1},
      {kKwCronTime, ArgCronSpec, CtxJob, 0, -1},
      {kKwStartTime, ArgDateTime, CtxJob, 0, -1},
      {kKwPeriod, ArgSeconds, CtxJob, 0, -1},
      {kKwEjectDevice, ArgChar, CtxTask, 0, -1},
  };
  for (const Row& row : rows) {
    const Keyword& k = KeywordTable[row.index];
    EXPECT_EQ(k.kind, row.kind) << k.name;
    // Compares the whole word, so an extra attribute fails like a lacking one.
    EXPECT_EQ(k.flags, row.flags) << k.name;
    EXPECT_EQ(k.parameter, row.parameter) << k.name;
    EXPECT_EQ(k.slot, row.slot) << k.name;
  }
  EXPECT_EQ(KeywordTable[kKwAppUser].handler, nullptr) << "stored by the interpreter";
}

}  // namespace
}  // namespace tovrin
