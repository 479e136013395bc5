// The reader's messages, statement by statement: each case is a small
// configuration text and the exact entries it logs between the reader's
// first and last line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/paths.h"
#include "config/config_heap.h"
#include "config/config_testing.h"
#include "config/configuration.h"
#include "config/report.h"

namespace tovrin {
namespace {

using testing::ReadConfigurationText;

// One configuration text with the whole list of entries it must log. The lists are compared
// entire, so a missing, extra or reordered message fails the case just as a wrong word does.
struct MessageCase {
  // Printed when the case fails; the reader never sees it.
  const char* name;
  Text config;
  // Spelled as the log gets them, with the two leading blanks. An empty list means that the text
  // is read without complaint.
  std::vector<Text> messages;
};

// `line` must bring its own line feed, or the copies run together into one statement. A count of 0
// gives an empty text.
Text Repeat(TextView line, int count) {
  Text text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The reader fills the global TheConfiguration, so tests are kept apart by freeing it after each
// one.
class ReaderTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT left the test body early, so neither a configuration nor an
  // allocation limit reaches the next test.
  void TearDown() override {
    // Lifts the limit that the no-memory test sets; with no limit set it changes nothing.
    testing::FailConfigAllocationsAfter(-1);
    FreeConfiguration();
  }

  // Reads and checks the cases one after another. The checks are EXPECTs, so a failing case is
  // reported by its name and the others still run.
  void Expect(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
      EXPECT_EQ(ReadConfigurationText(c.config), c.messages) << c.name;
      // Each case starts without the tasks of the one before; many cases use the same task name
      // `t`.
      FreeConfiguration();
    }
  }
};

TEST_F(ReaderTest, LexicalRulesAndBlocks) {
  Expect({
      {"empty file", u"", {}},
      {"blanks and comments only", u"  \t\r\n# a comment\n   ; another\r\n\n", {}},
      {"closing brace at top level", u"\n}\n", {u"  unexpected '}' in line 2"}},
      {"a brace followed by a comment is no closing brace",
       u"task a {\nrunapp x\n} # done\n",
       {u"  unknow parameter '}' in line 3", u"  no '}' for task in line 4... task skipped."}},
      {"a line holding only { has an empty statement word",
       u"task a\n{\n}\n",
       {u"  unknow value 'a' in line 1", u"  unknow parameter '' in line 2",
        u"  unexpected '}' in line 3"}},
      {"a word of 48 characters is dropped silently, the rest of its line read on",
       Text(48, u'x') + u" bogus\n" + Text(47, u'y') + u"\n",
       {u"  unknow parameter 'bogus' in line 1", u"  unknow parameter '" + Text(47, u'y') + u"' in line 2"}},
      {"words are lower-cased before they are looked up or quoted",
       u"FooBar 1\n",
       {u"  unknow parameter 'foobar' in line 1"}},
      {"keywords out of their context",
       u"runapp x\ntask t {\nperiod 5\nwaitthreads 1\n}\njob {\nsleep 100\ntask t\n}\n",
       {u"  unknow parameter 'runapp' in line 1", u"  unknow parameter 'period' in line 3",
        u"  unknow parameter 'waitthreads' in line 4", u"  unknow parameter 'sleep' in line 7",
        u"  unknow value 't' in line 8", u"  don't present 'task' for job in line 9... job skipped."}},
      {"labels: outside a task, without a name, with a value, twice",
       u":a\ntask t {\n:\n:b x\n:b\n:B\nrunapp x\n}\n",
       {u"  unknow parameter ':a' in line 1", u"  unknow parameter ':' in line 3",
        u"  unknow value 'x' in line 4", u"  label 'b' in line 6 already present... skipped."}},
      {"the end of the file inside a task inside a job",
       u"job {\ntask {\nrunapp x\n",
       {u"  no '}' for task in line 4... task skipped.", u"  no '}' for job in line 4... job skipped."}},
      {"the end of the file on a last line without a line feed",
       u"job {\nperiod 5",
       {u"  no '}' for job in line 2... job skipped."}},
      {"the end of the file inside a block passed over",
       u"task a {\nrunapp x\n}\ntask a {\nrunapp y\n",
       {u"  task 'a' in line 4 already present... skipped.", u"  no '}' for task in line 6... task skipped."}},
      {"statements inside a passed-over block are not looked at",
       u"task a {\nrunapp x\n}\ntask a {\nbogus\n:x y\n}\nbogus2\n",
       {u"  task 'a' in line 4 already present... skipped.", u"  unknow parameter 'bogus2' in line 8"}},
  });
}

// Limits of the values. Where a list of refused values ends with an accepted one, that one marks
// the limit: `waitthreads 24` passes and 25 does not, `sleep 100` passes and 99 does not, `beep
// 37` passes and 36 does not. For `exit`, 0, 255 and 0x10 draw no message.
TEST_F(ReaderTest, ValueMessages) {
  const Text task = u"task t {\nrunapp x\n}\n";  // lines 1-3
  Expect({
      {"waitthreads out of range", u"waitthreads 25\nwaitthreads -1\nwaitthreads 24\n",
       {u"  unknow value '25' in line 1", u"  unknow value '-1' in line 2"}},
      {"sleep below 100 or without a number",
       u"task t {\nsleep 99\nsleep\nsleep abc\nsleep 100\n}\n",
       {u"  unknow value '99' in line 2", u"  unknow value '' in line 3", u"  unknow value 'abc' in line 4"}},
      {"beep frequency out of range", u"task t {\nbeep 36\nbeep 32768\nbeep 37\n}\n",
       {u"  unknow value '36' in line 2", u"  unknow value '32768' in line 3"}},
      {"a character value of two or no characters",
       u"task t {\nejectdevice ef\nloaddevice\nejectdevice e\n}\n",
       {u"  unknow value 'ef' in line 2", u"  unknow value '' in line 3"}},
      {"a value where none is taken", u"task t {\nopenlogfile now\nlockworkstation 1\nexit\n}\n",
       {u"  unknow value 'now' in line 2", u"  unknow value '1' in line 3"}},
      {"exit takes a status from 0 to 255 alone",
       u"task t {\nexit 0\nexit 255\nexit 256\nexit -1\nexit x\nexit 7 now\nexit 0x10\n}\n",
       {u"  unknow value '256' in line 4", u"  unknow value '-1' in line 5", u"  unknow value 'x' in line 6",
        u"  unknow value '7 now' in line 7"}},
      {"on and off only",
       task + u"task u {\nlogstart yes\nlogend ON\nrunapp x\n}\njob {\ntask t\nresumeforrun maybe\nperiod 1\n}\n",
       {u"  unknow value 'yes' in line 5", u"  unknow value 'maybe' in line 11"}},
      {"start times that are short, not digits or no date",
       task + u"job {\ntask t\nstarttime 2024-01-05 10:30\nstarttime 2023-02-29 10:00:00\n"
              u"starttime 2024-13-01 10:00:00\nstarttime 2024-01-01 24:00:00\nstarttime 2024-01-0x 10:00:00\n}\n",
       {u"  unknow value '2024-01-05 10:30' in line 6", u"  unknow value '2023-02-29 10:00:00' in line 7",
        u"  unknow value '2024-13-01 10:00:00' in line 8", u"  unknow value '2024-01-01 24:00:00' in line 9",
        u"  unknow value '2024-01-0x 10:00:00' in line 10",
        u"  don't present 'time' for job in line 11... job skipped."}},
      {"a period of 0 or no number", task + u"job {\ntask t\nperiod 0\nperiod abc\nperiod 1\n}\n",
       {u"  unknow value '0' in line 6", u"  unknow value 'abc' in line 7"}},
      {"conditions are not lower-cased", u"task t {\nif ErrorLevel 1\nif level 1\nrunapp x\n}\n",
       {u"  unknow value 'ErrorLevel 1' in line 2", u"  unknow value 'level 1' in line 3"}},
  });
}

// Two kinds of refusal have to be told apart. A block whose name is taken is still entered and
// passed over, so its body gives no messages. A block whose opening line is refused is not
// entered: its body is read in the context around it, and its brace closes whatever is open there,
// or nothing.
TEST_F(ReaderTest, TaskMessages) {
  Expect({
      {"a task name taken already", u"task Build {\nrunapp x\n}\ntask build {\nrunapp y\n}\n",
       {u"  task 'build' in line 4 already present... skipped."}},
      {"a second on-start task, in either form",
       u"onstarthalvo {\nrunapp a\n}\ntask onstarthalvo {\nrunapp b\n}\nonstarthalvo {\nrunapp c\n}\n",
       {u"  task 'onstarthalvo' in line 4 already present... skipped.",
        u"  task 'onstarthalvo' in line 7 already present... skipped."}},
      {"an on-start block with a name opens no block", u"onstarthalvo x {\nrunapp a\n}\n",
       {u"  unknow value 'x' in line 1", u"  unknow parameter 'runapp' in line 2",
        u"  unexpected '}' in line 3"}},
      {"a job named onstarthalvo", u"job onstarthalvo {\n}\n",
       {u"  unknow value 'onstarthalvo' in line 1", u"  unexpected '}' in line 2"}},
      {"a task named onstarthalvo inside a job",
       u"job j {\ntask onstarthalvo {\nrunapp a\n}\nperiod 5\n}\n",
       {u"  unknow value 'onstarthalvo' in line 2", u"  unknow parameter 'runapp' in line 3",
        u"  don't present 'task' for job in line 4... job skipped.", u"  unknow parameter 'period' in line 5",
        u"  unexpected '}' in line 6"}},
      {"references to tasks",
       u"onstarthalvo nothing\ntask t {\nrunapp x\n}\ntask t\ntask u\njob x\njob\nonstarthalvo t\nonstarthalvo t\n",
       {u"  unknow value 'nothing' in line 1", u"  expected '{' in line 5", u"  unknow value 'u' in line 6",
        u"  expected '{' in line 7", u"  expected '{' in line 8",
        u"  task 't' in line 10 already present... skipped."}},
      {"else and endif without if, a second else, goto without label",
       u"task t {\nelse\nendif\nif errorlevel 1\nelse\nelse\nendif\ngoto\nrunapp x\n}\n",
       {u"  unexpected 'else' in line 2", u"  unexpected 'endif' in line 3", u"  unexpected 'else' in line 6",
        u"  expected label name in line 8"}},
      {"an if still open at the closing brace", u"task t {\nif result == 0\nrunapp x\n}\n",
       {u"  don't present 'endif' in line 4... task skipped."}},
      {"goto keeps its case, labels do not", u"task t {\ngoto End\n:End\n}\n",
       {u"  unknow value 'End' in line 4... task skipped."}},
      {"the forty-eighth nested if",
       u"task t {\n" + Repeat(u"if errorlevel 0\n", 48) + u"runapp x\n" + Repeat(u"endif\n", 47) + u"}\n",
       {u"  too many 'if in line 49"}},
  });
}

// What a job must have when it closes, and how its parts are refused. Only one missing part is
// reported: the empty job lacks both but is told of 'task' alone.
TEST_F(ReaderTest, JobMessages) {
  const Text task = u"task t {\nrunapp x\n}\n";  // lines 1-3
  // The message on a second `crontime` has three leading blanks: two from the log and the one that
  // ReportAlreadyPresent writes before a quoted name. That job keeps its first time and is stored.
  // A `task` reference is looked up at once, so a task defined further down is unknown. An
  // anonymous task in `job nightly` takes the job's name and so collides with the earlier task.
  Expect({
      {"no task comes before no time, and each drops the job",
       u"job {\nperiod 5\n}\n" + task + u"job {\ntask t\n}\njob {\n}\n",
       {u"  don't present 'task' for job in line 3... job skipped.",
        u"  don't present 'time' for job in line 9... job skipped.",
        u"  don't present 'task' for job in line 11... job skipped."}},
      {"a second crontime", task + u"job {\ntask t\ncrontime 0 12 * * *\ncrontime 5 12 * * *\n}\n",
       {u"   'crontime' in line 7 already present... skipped."}},
      {"crontime values refused",
       task + u"job {\ntask t\ncrontime 0 12 * *\ncrontime */0 * * * *\ncrontime 60 * * * *\n}\n",
       {u"  unknow value '0 12 * *' in line 6", u"  unknow value '*/0 * * * *' in line 7",
        u"  unknow value '60 * * * *' in line 8", u"  don't present 'time' for job in line 9... job skipped."}},
      {"a task defined further down", u"job {\ntask later\nperiod 5\n}\ntask later {\nrunapp x\n}\n",
       {u"  unknow value 'later' in line 2", u"  don't present 'task' for job in line 4... job skipped."}},
      {"a nested anonymous task named like the job, name taken",
       u"task nightly {\nrunapp x\n}\njob nightly {\ntask {\nrunapp y\n}\nperiod 60\n}\n",
       {u"  task 'nightly' in line 5 already present... skipped.",
        u"  don't present 'task' for job in line 9... job skipped."}},
  });
}

// Fails each allocation in turn. For `runapp x` they are the text, the step array, the task's name
// and the task table, so limits 0 to 3 each hit the next one. A statement lost for want of memory
// leaves an empty task, which closes without a second message. `exit` has no text: its task takes
// three allocations, and the fourth, for the job, fails.
TEST_F(ReaderTest, NoMemoryDropsTheStatementOrTheBlock) {
  struct Case {
    int allowed;  // allocations that succeed before the first failure
    Text config;
    std::vector<Text> messages;
  } cases[] = {
      {0, u"task t {\nrunapp x\n}\n", {u"  no memory runapp in line 2... runapp skipped."}},
      {0, u"task t {\nwritetolog x\n}\n", {u"  no memory writetolog in line 2... writetolog skipped."}},
      {1, u"task t {\nrunapp x\n}\n", {u"  no memory task in line 2... task skipped."}},
      {1, u"task t {\ngoto a\n:a\n}\n",
       {u"  no memory task in line 2... task skipped.", u"  no memory label in line 3... label skipped."}},
      {2, u"task t {\nrunapp x\n}\n", {u"  no memory task in line 3... task skipped."}},
      {3, u"task t {\nrunapp x\n}\n", {u"  no memory task in line 3... task skipped."}},
      {0, u"task t {\n:a\nexit\n}\n",
       {u"  no memory label in line 2... label skipped.", u"  no memory task in line 3... task skipped."}},
      {3, u"task t {\nexit\n}\njob {\ntask t\nperiod 5\n}\n", {u"  no memory job in line 7... job skipped."}},
  };
  for (const Case& c : cases) {
    // Set right before the read, since the count starts here.
    testing::FailConfigAllocationsAfter(c.allowed);
    // These cases have no name, so the limit and the text identify a failing one.
    EXPECT_EQ(ReadConfigurationText(c.config), c.messages) << c.allowed << " " << Utf16ToUtf8(c.config);
    // Lifted before the next case sets its own limit.
    testing::FailConfigAllocationsAfter(-1);
    FreeConfiguration();
  }
}

// A failed open must be noticed before the old configuration is freed, so that a service asked to
// read again keeps working with what it has.
TEST_F(ReaderTest, FileThatCannotBeOpenedLeavesTheConfigurationAlone) {
  // Gives the failed read something to lose: one task and a WaitThreads that is not 0.
  ReadConfigurationText(u"waitthreads 4\ntask t {\nexit\n}\n");
  // Without this task the checks at the end would prove nothing, so the test stops here.
  ASSERT_EQ(TheConfiguration.TaskCount, 1u);

  testing::TempDir dir;
  // ConfPath is global; it is put back below, before the first ASSERT that could leave the test
  // early.
  const std::optional<Text> saved = ConfPath;
  ConfPath = dir.File("missing.conf");
  testing::EntryRecorder recorder;
  OpenLogToSink(&recorder);
  EXPECT_FALSE(ReadConfiguration());
  // The recorder is a local object, so the log must let go of it before the test ends.
  OpenLogToSink(nullptr);
  ConfPath = saved;
  // Stops the test if the count is wrong, because both entries are indexed next.
  ASSERT_EQ(recorder.entries.size(), 2u);
  EXPECT_EQ(recorder.entries[0], u" Reading configuration from '" + dir.File("missing.conf") + u"'... ");
  // The system's words for a missing file follow the message.
  const Text said = u" Can't open configuration file: ";
  EXPECT_EQ(recorder.entries[1].substr(0, said.size()), said);
  // The system's words differ between machines and languages, so only their presence is checked.
  EXPECT_GT(recorder.entries[1].size(), said.size());
  EXPECT_EQ(TheConfiguration.TaskCount, 1u);
  EXPECT_EQ(TheConfiguration.WaitThreads, 4u);
}

// Large files read in time linear in their records (under the sanitizers
// too, where every reallocation copies): 20,000 tasks, 20,000 jobs and a
// task of 20,000 labels.
TEST_F(ReaderTest, ManyTasksJobsAndLabelsAreAllRead) {
  // Enough records that a search or a copy of the whole table per record would show in the running
  // time.
  constexpr int kCount = 20'000;
  std::string text;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    // Each task sleeps a different time, from the smallest allowed, 100, upwards, so a record
    // stored in the wrong place is noticed.
    text += "task t" + n + " {\nsleep " + std::to_string(100 + i) + "\n}\njob {\ntask t" + n + "\nperiod 60\n}\n";
  }
  text += "task labels {\n";
  // One step follows each label, which makes the number in a label's name the index of its step.
  for (int i = 0; i < kCount; ++i) text += ":l" + std::to_string(i) + "\nsleep 100\n";
  text += "goto l12345\n}\n";
  EXPECT_EQ(ReadConfigurationText(Widen(text)), std::vector<Text>{});
  ASSERT_EQ(TheConfiguration.TaskCount, kCount + 1u);
  ASSERT_EQ(TheConfiguration.JobCount, static_cast<uint32_t>(kCount));
  // Task t19999 sleeps 100 + 19999 = 20099.
  EXPECT_EQ(TheConfiguration.TaskTable[kCount - 1].steps[0].argument, 100u + kCount - 1);
  // Job i names task i, so the last job must hold index 19999.
  EXPECT_EQ(TheConfiguration.JobTable[kCount - 1].task, kCount - 1);
  // The task with the labels was written last and follows the 20,000 others.
  const Task& labels = TheConfiguration.TaskTable[kCount];
  // 20,000 sleeps and the goto; labels add no steps.
  ASSERT_EQ(labels.step_count, kCount + 1u);
  EXPECT_EQ(labels.steps[kCount].code, StepFlow | 12345u) << "the goto jumps to its label's step";
}

// Reads twice with no FreeConfiguration between, so the second read itself has to clear tasks,
// jobs, the special slot and WaitThreads.
TEST_F(ReaderTest, EveryReadStartsAfresh) {
  // Sets one thing of each kind that the second text leaves out.
  ReadConfigurationText(u"waitthreads 4\nonstarthalvo {\nexit\n}\ntask t {\nexit\n}\njob {\ntask t\nperiod 9\n}\n");
  ASSERT_EQ(TheConfiguration.TaskCount, 2u);
  ASSERT_EQ(TheConfiguration.JobCount, 1u);
  EXPECT_EQ(ReadConfigurationText(u"task t {\nexit\n}\n"), std::vector<Text>{}) << "t is not a duplicate";
  EXPECT_EQ(TheConfiguration.TaskCount, 1u);
  EXPECT_EQ(TheConfiguration.JobCount, 0u);
  // -1 marks an empty slot; the first read had put its on-start task there.
  EXPECT_EQ(TheConfiguration.SpecialTaskSlots[0], -1);
  EXPECT_EQ(TheConfiguration.WaitThreads, 0u);
}

}  // namespace
}  // namespace tovrin
