// The argument word each kind of value decodes into.
#include "config/decode_argument.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_testing.h"
#include "config/configuration.h"
#include "config/keywords.h"
#include "config/task_compiler.h"

namespace tovrin {
namespace {

using testing::ReadConfigurationText;

// Reading a text fills the global TheConfiguration, so it is freed after a test, also when an
// ASSERT has left the test early.
class DecodeArgumentTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeConfiguration(); }
};

// One statement in a task, and the step it must make.
TEST_F(DecodeArgumentTest, NumbersPairsAndCharacters) {
  // A pair is second * 65536 + first. In "440x 200" the x is the separator and the blank before
  // 200 is skipped; in "440,,200" the second number would begin at a comma, so it reads as 0.
  // 70000 is cut to its low 16 bits, 4464.
  const struct {
    Text statement;
    int keyword;
    // The word is 32 bits wide: -5 is expected as 4294967291, without its sign extended into a
    // wider argument.
    uint32_t word;
  } cases[] = {
      {u"sleep 100", kKwSleep, 100},
      {u"sleep 0x64 ms", kKwSleep, 100},
      {u"setvolume -5", kKwSetVolume, static_cast<uint32_t>(-5)},
      {u"shutdown", kKwShutdown, 0},
      {u"reboot 12abc", kKwReboot, 12},
      {u"beep 440", kKwBeep, 440},
      {u"beep 440,200", kKwBeep, 200 * 65536 + 440},
      {u"beep 440 200", kKwBeep, 200 * 65536 + 440},
      {u"beep 440x 200", kKwBeep, 200 * 65536 + 440},
      {u"beep 440,,200", kKwBeep, 440},
      {u"beep 440,70000", kKwBeep, 4464 * 65536 + 440},
      {u"beep 32767", kKwBeep, 32767},
      {u"ejectdevice e", kKwEjectDevice, u'e'},
      {u"loaddevice E", kKwLoadDevice, u'E'},
      {u"closelogfile", kKwCloseLogFile, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ReadConfigurationText(u"task t {\n" + c.statement + u"\n}\n"), std::vector<Text>{})
        << Utf16ToUtf8(c.statement);
    ASSERT_EQ(TheConfiguration.TaskTable[0].step_count, 1u);
    const Step& step = TheConfiguration.TaskTable[0].steps[0];
    EXPECT_EQ(step.code, static_cast<uint32_t>(c.keyword)) << Utf16ToUtf8(c.statement);
    EXPECT_EQ(step.argument, c.word) << Utf16ToUtf8(c.statement);
    // The next row reads into the same global, and TearDown runs once, after the loop.
    FreeConfiguration();
  }
}

TEST_F(DecodeArgumentTest, TextsAndEscapes) {
  const struct {
    Text statement;
    int keyword;
    Text text;  // empty: no text
  } cases[] = {
      {u"runapp notepad.exe  c:\\a b.txt \t", kKwRunApp, u"notepad.exe  c:\\a b.txt"},
      {u"runapp", kKwRunApp, u""},
      {u"appuser Admin\\u0041", kKwAppUser, u"Admin\\u0041"},
      {u"playsound #1 ;2", kKwPlaySound, u"#1 ;2"},
      {u"writetolog a\\nb", kKwWriteToLog, u"a\r\nb"},
      {u"writetolog \\u0041\\X00e9", kKwWriteToLog, u"A\u00e9"},
      {u"writetolog \\u0000 \\uFFFD \\u12G4 \\u12", kKwWriteToLog, u"\\u0000 \\uFFFD \\u12G4 \\u12"},
      {u"writetolog \\u005cn", kKwWriteToLog, u"\\n"},
      {u"writetolog \\\\n", kKwWriteToLog, u"\\\r\n"},
      {u"writetolog 100%\\q", kKwWriteToLog, u"100%\\q"},
      {u"writetolog", kKwWriteToLog, u""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ReadConfigurationText(u"task t {\n" + c.statement + u"\n}\n"), std::vector<Text>{});
    ASSERT_EQ(TheConfiguration.TaskCount, 1u) << Utf16ToUtf8(c.statement);
    const Step& step = TheConfiguration.TaskTable[0].steps[0];
    EXPECT_EQ(step.code, static_cast<uint32_t>(c.keyword));
    const auto* text = reinterpret_cast<const char16_t*>(step.argument);
    if (c.text.empty()) {
      EXPECT_EQ(text, nullptr) << Utf16ToUtf8(c.statement) << ": an empty value is no text";
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(Text(text), c.text) << Utf16ToUtf8(c.statement);
    }
    FreeConfiguration();
  }
}

TEST_F(DecodeArgumentTest, TheLongestValueIsKept) {
  // 1 + 320 + 1 units make the 322 that are kept, with z as the last one; the rest is cut off.
  const Text value = u"x" + Text(320, u'y') + u"z" + u"dropped";
  ReadConfigurationText(u"task t {\nrunapp " + value + u"  \n}\n");
  ASSERT_EQ(TheConfiguration.TaskCount, 1u);
  EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(TheConfiguration.TaskTable[0].steps[0].argument)),
            value.substr(0, 322));
}

TEST_F(DecodeArgumentTest, DecodeEscapeInPlace) {
  Text text = u"\\u00e9!";
  // Index 5 is the last digit of the escape; the ! behind it must stay untouched.
  EXPECT_EQ(DecodeEscape(text.data()), text.data() + 5);
  EXPECT_EQ(text, u"\u00e9\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD!");
  // These cover a zero unit before four digits, a code above and one below the accepted range, a
  // letter that begins no escape, and a first unit that is no backslash.
  for (Text same : {Text(u"\\u"), Text(u"\\uFFFE"), Text(u"\\u0000"), Text(u"\\y0041"), Text(u"a\\u0041")}) {
    const Text before = same;
    EXPECT_EQ(DecodeEscape(same.data()), same.data()) << Utf16ToUtf8(before);
    EXPECT_EQ(same, before);
  }
}

// A number that does not fit 32 bits never wraps into another value.
TEST_F(DecodeArgumentTest, NumbersBeyond32BitsAreBadValues) {
  // The accepted rows mark the limits, -2147483648 and 4294967295. 4294967396 is 2 to the power of
  // 32 plus 100, so cut to 32 bits it would pass as a valid sleep of 100; likewise a period of
  // 4294967297 would become 1.
  const struct {
    Text statement;  // in a task, or in a job where it begins with "job:"
    Text bad;        // the value reported, empty when accepted
  } cases[] = {
      {u"sleep 4294967396", u"4294967396"},
      {u"sleep 4294967295", u""},
      {u"setvolume 0x100000000", u"0x100000000"},
      {u"setvolume -2147483648", u""},
      {u"setvolume -2147483649", u"-2147483649"},
      {u"beep 440,4294967296", u"440,4294967296"},
      {u"beep 4295007736", u"4295007736"},
      {u"if errorlevel == 4294967296", u"errorlevel == 4294967296"},
      {u"if result < 4294967295", u""},
      {u"waitthreads 4294967296", u"4294967296"},
      {u"job:period 4294967297", u"4294967297"},
      {u"job:period 4294967295", u""},
      {u"job:crontime 4294967296 * * * *", u"4294967296 * * * *"},
      {u"job:crontime 0 0 1 1 0-4294967296", u"0 0 1 1 0-4294967296"},
      {u"job:crontime */4294967297 * * * *", u"*/4294967297 * * * *"},
  };
  for (const auto& c : cases) {
    const TextView statement = c.statement;
    Text config;
    if (statement.substr(0, 4) == u"job:") {
      config = u"task t {\nexit\n}\njob {\ntask t\nstarttime 2030-01-01 00:00:00\n" + Text(statement.substr(4)) + u"\n}\n";
    } else if (statement.substr(0, 11) == u"waitthreads") {
      config = Text(statement) + u"\n";
    } else {
      const bool is_if = statement.substr(0, 3) == u"if ";
      config = u"task t {\n" + Text(statement) + (is_if ? u"\nendif" : u"") + u"\n}\n";
    }
    const std::vector<Text> messages = ReadConfigurationText(config);
    std::vector<Text> expected;
    if (!c.bad.empty()) {
      // The wrappers above fix these numbers: a line added to one of them before its statement
      // must be counted here. In the job wrapper six lines come first.
      const int line = statement.substr(0, 4) == u"job:" ? 7 : statement.substr(0, 4) == u"wait" ? 1 : 2;
      expected.push_back(u"  unknow value '" + c.bad + u"' in line " + DecimalText(line));
    }
    // A rejected if leaves its endif without one.
    std::vector<Text> got;
    for (const Text& m : messages) {
      if (m.find(u"endif") == Text::npos) got.push_back(m);
    }
    EXPECT_EQ(got, expected) << Utf16ToUtf8(c.statement);
    FreeConfiguration();
  }
}

TEST_F(DecodeArgumentTest, ConditionsCompileIntoTheirStep) {
  // "errorlevel ! 3" and "errorlevelx 5" match no operator, so >= applies, and no number can be
  // read at the ! or the x, which gives 0.
  const struct {
    Text condition;
    CompareOp op;
    bool result;
    uint32_t number;
  } cases[] = {
      {u"errorlevel 1", OpGe, false, 1},
      {u"errorlevel==0", OpEq, false, 0},
      {u"errorlevel = 7", OpEq, false, 7},
      {u"result <> 3", OpNe, true, 3},
      {u"result != 3", OpNe, true, 3},
      {u"errorlevel", OpGe, false, 0},
      {u"errorlevel ! 3", OpGe, false, 0},
      {u"errorlevel < 2", OpLt, false, 2},
      {u"errorlevel <= 2", OpLe, false, 2},
      {u"errorlevel > 2", OpGt, false, 2},
      {u"result >= 0x10", OpGe, true, 16},
      {u"errorlevelx 5", OpGe, false, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ReadConfigurationText(u"task t {\nif " + c.condition + u"\nendif\nexit\n}\n"), std::vector<Text>{});
    const Step& step = TheConfiguration.TaskTable[0].steps[0];
    // The operator is shifted to its place among the flag bits, so "result <> 3" has both OpNe and
    // StepUseResult in its code, while the 3 sits apart in the argument.
    const uint32_t expected = StepFlow | (c.op << StepOpShift) | (c.result ? StepUseResult : 0) | 1;
    EXPECT_EQ(step.code, expected) << Utf16ToUtf8(c.condition);
    EXPECT_EQ(step.argument, c.number) << Utf16ToUtf8(c.condition);
    FreeConfiguration();
  }
}

TEST_F(DecodeArgumentTest, SettingsMakeNoStep) {
  // 0x18 is 24, the highest number waitthreads takes. The two tasks set opposite switches, which
  // shows that a flag set in one does not reach the other.
  EXPECT_EQ(ReadConfigurationText(u"waitthreads 0x18\ntask t {\nlogstart off\nlogend ON\nexit\n}\n"
                                  u"task u {\nlogstart on\nlogend off\nexit\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(TheConfiguration.WaitThreads, 24u);
  ASSERT_EQ(TheConfiguration.TaskCount, 2u);
  EXPECT_EQ(TheConfiguration.TaskTable[0].flags, LogEnd);
  // Two switches and an exit leave one step, the exit's.
  EXPECT_EQ(TheConfiguration.TaskTable[0].step_count, 1u);
  EXPECT_EQ(TheConfiguration.TaskTable[1].flags, LogStart);
  FreeConfiguration();
  // The later line wins, so the 3 must be replaced and not kept.
  EXPECT_EQ(ReadConfigurationText(u"waitthreads 3\nwaitthreads\n"), std::vector<Text>{});
  EXPECT_EQ(TheConfiguration.WaitThreads, 0u) << "an empty value is 0";
}

}  // namespace
}  // namespace tovrin
