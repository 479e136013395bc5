// What the configuration file compiles into: tasks (flat step programs),
// jobs (when a task runs), the on-start slot and the resident worker count.
// Built by the reader on one thread, never changed once read: the service
// shares it with its runs as a snapshot (configuration_snapshot.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "base/time.h"
#include "config/cron_spec.h"
#include "history/output_keeper.h"

namespace tovrin {

class Waitable;

// Task flags.
inline constexpr uint32_t LogStart = 0x2000;
inline constexpr uint32_t LogEnd = 0x4000;

// Step code word of a flow-control step.
inline constexpr uint32_t StepFlow = 0x80000000;
inline constexpr uint32_t StepOpShift = 28;
inline constexpr uint32_t StepOpMask = 0x70000000;
inline constexpr uint32_t StepExitStatus = 0x40000;  // an exit step that sets the run's exit status
inline constexpr uint32_t StepUseResult = 0x20000;
inline constexpr uint32_t StepGotoPending = 0x10000;
inline constexpr uint32_t StepTargetMask = 0xFFFF;
inline constexpr uint32_t ExitTarget = 65534;
inline constexpr uint32_t kMaxTaskSteps = 65534;

enum CompareOp : uint32_t { OpJump = 0, OpEq = 1, OpNe = 2, OpGt = 3, OpLt = 4, OpGe = 5, OpLe = 6 };

struct Step {
  Step(uint32_t code = 0, uintptr_t argument = 0, uint32_t line = 0) : code(code), line(line), argument(argument) {}
  // 0 or more: a command step, the keyword's index. StepFlow set: flow step.
  uint32_t code;
  // The configuration line the step was read from, for a run's record;
  // 0 when not known. It sits where the argument's alignment leaves room.
  uint32_t line;
  // The decoded argument: number, packed pair, character, owned text
  // (a heap char16_t* the step owns), the status of an exit step with
  // StepExitStatus, or 0.
  uintptr_t argument;
};

struct Task {
  char16_t* name = nullptr;  // owned, lower case
  uint32_t flags = LogStart;
  uint32_t step_count = 0;
  Step* steps = nullptr;     // owned, step_count long
};

// Job flags.
inline constexpr uint32_t ResumeForRun = 1;
inline constexpr uint32_t HasCron = 2;

// What a selection does with the occurrences of a job that it finds passed
// by more than a grace (the timer fired late: the computer slept, or the
// clock jumped ahead). Not in the original language, whose behaviour is
// kAll, the default.
enum class CatchUp : uint8_t {
  kAll,   // each passed occurrence runs in turn
  kLast,  // the passed occurrences collapse into one run, at once
  kNone,  // the passed occurrences are skipped
};

/// The word of each catch-up policy as the file writes it, in the enum's
/// order: the reader, the listing and the previews all take it from here.
inline constexpr const char16_t* kCatchUpNames[] = {u"all", u"last", u"none"};
static_assert(sizeof(kCatchUpNames) / sizeof(kCatchUpNames[0]) == static_cast<size_t>(CatchUp::kNone) + 1,
              "one word per catch-up policy");

inline const char16_t* CatchUpName(CatchUp policy) { return kCatchUpNames[static_cast<size_t>(policy)]; }

// What a run that becomes due does while an earlier run of the same job
// still runs. Not in the original language, whose behaviour is kParallel,
// the default.
enum class Overlap : uint8_t {
  kParallel,  // it starts as well
  kSkip,      // it does not start, and is recorded as skipped
  kQueue,     // it starts when the earlier run ends; one waits at most
  kReplace,   // the earlier run is cut off, and it starts once that has ended
};

/// The word of each overlap policy as the file writes it, in the enum's
/// order, for the reader and the listing.
inline constexpr const char16_t* kOverlapNames[] = {u"parallel", u"skip", u"queue", u"replace"};
static_assert(sizeof(kOverlapNames) / sizeof(kOverlapNames[0]) == static_cast<size_t>(Overlap::kReplace) + 1,
              "one word per overlap policy");

inline const char16_t* OverlapName(Overlap policy) { return kOverlapNames[static_cast<size_t>(policy)]; }

// A job's `onfailure`: none.
inline constexpr int32_t kNoFailureTask = -1;

// A job as read. Nothing changes it once the file has been read: what the
// selection moves (deferrals, passed occurrences) it keeps apart.
struct Job {
  char16_t* name = nullptr;  // owned, lower case: the name of `job NAME {`; null when it has none
  FileTime start = 0;    // UTC; 0 when none
  FileTime period = 0;   // 100 ns units; 0 when none
  CronSpec cron;         // meaningful while HasCron is set
  uint32_t flags = ResumeForRun;
  int32_t task = -1;     // index in TaskTable
  CatchUp catchup = CatchUp::kAll;
  Overlap overlap = Overlap::kParallel;
  uint32_t timelimit = 0;  // seconds a run may last; 0: no limit
  uint64_t output_limit = kDefaultOutputLimit;  // `outputlimit`: bytes of its runs' output kept
  // The task that runs when a run of the job does not succeed: an index in
  // TaskTable, or kNoFailureTask. The file's default already applied.
  int32_t onfailure = kNoFailureTask;
};

inline constexpr int kSpecialTaskSlotCount = 1;

struct Configuration {
  Task* TaskTable = nullptr;
  uint32_t TaskCount = 0;
  Job* JobTable = nullptr;
  uint32_t JobCount = 0;
  int32_t SpecialTaskSlots[kSpecialTaskSlotCount] = {-1};  // slot 0: the on-start task
  uint32_t WaitThreads = 0;
};

/// What the last read of the file made. The service moves it into a
/// snapshot (TakeConfiguration) before any run uses it; the verbs read it
/// where it is.
extern Configuration TheConfiguration;

/// Reads ConfPath into TheConfiguration, logging every error with its line;
/// false when the file could not be opened or read, logged with the reason,
/// which `*why` (if given) receives too. A read that waits for a pipe's
/// writer gives up when `give_up` (may be null) is set (no reason then).
bool ReadConfiguration(Waitable* give_up = nullptr, Text* why = nullptr);

/// Frees every task, job and text of TheConfiguration and empties it.
void FreeConfiguration();

/// Frees every task, job and text of `config` and empties it.
void FreeConfiguration(Configuration& config);

}  // namespace tovrin
