// The vocabulary of the configuration language: one row per keyword, sorted
// by name, read by the reader, the decoders, the compiler and the interpreter.
#pragma once

#include <cstdint>


namespace tovrin {

// The state of one run, defined by the interpreter that owns it; the table
// only names the form of a handler.
struct TaskContext;

/// Runs one command step with the step's argument word.
using CommandHandler = void (*)(TaskContext& context, uintptr_t argument);

enum ArgKind : uint32_t {
  ArgNone = 0,
  ArgNumber = 1,
  ArgNumberPair = 2,
  ArgChar = 3,
  ArgString = 4,
  ArgText = 5,
  ArgOnOff = 6,
  ArgBlock = 7,
  ArgDateTime = 8,
  ArgSeconds = 9,
  ArgCronSpec = 10,
  ArgCondition = 11,
  // A job's catch-up policy: all, last or none (decoded with the jobs).
  ArgCatchUp = 12,
  // A job's overlap policy: parallel, skip, queue or replace (decoded with
  // the jobs).
  ArgOverlap = 13,
  // A job's time limit in seconds, 1 and up (decoded with the jobs).
  ArgTimeLimit = 14,
  // The bytes of a job's output that a run keeps (decoded with the jobs).
  ArgOutputLimit = 15,
  // The task that runs when a job's run does not succeed, or none (decoded
  // with the jobs, and resolved once the whole file is read).
  ArgFailureTask = 16,
};

// Context bits, also the values of the reader's contexts.
inline constexpr uint32_t CtxTop = 0x0001;
inline constexpr uint32_t CtxTask = 0x0002;
inline constexpr uint32_t CtxJob = 0x0004;
// Attributes.
inline constexpr uint32_t LowercaseArg = 0x0100;
inline constexpr uint32_t FlowControl = 0x0400;
inline constexpr uint32_t Setting = 0x0800;
inline constexpr uint32_t OwnsString = 0x1000;
inline constexpr uint32_t KeepsStatus = 0x2000;
inline constexpr uint32_t SpecialTask = 0x4000;

struct Keyword {
  char name[28];            // lower-case ASCII, zero-ended
  CommandHandler handler;   // none for keywords the reader or interpreter handles
  int32_t slot;             // special-task slot for SpecialTask rows, else -1
  ArgKind kind;
  uint32_t flags;           // context bits and attributes
  uint32_t parameter;       // read by kind and attributes
};

inline constexpr int kKeywordCount = 42;

/// The table, in ascending order of names; a step stores the row index.
extern const Keyword KeywordTable[kKeywordCount];

/// Indexes of the rows that other code names directly.
enum KeywordIndex : int {
  kKwAppDomain = 0,
  kKwAppPassword = 1,
  kKwAppUser = 2,
  kKwBeep = 3,
  kKwCatchUp = 4,
  kKwCloseLogFile = 5,
  kKwCronTime = 6,
  kKwDownVolume = 7,
  kKwEjectDevice = 8,
  kKwElse = 9,
  kKwEndIf = 10,
  kKwExit = 11,
  kKwGoto = 12,
  kKwHibernate = 13,
  kKwIf = 14,
  kKwJob = 15,
  kKwLoadDevice = 16,
  kKwLockWorkstation = 17,
  kKwLogEnd = 18,
  kKwLogStart = 19,
  kKwOnFailure = 20,
  kKwOnStartHalvo = 21,
  kKwOpenLogFile = 22,
  kKwOutputLimit = 23,
  kKwOverlap = 24,
  kKwPeriod = 25,
  kKwPlaySound = 26,
  kKwReboot = 27,
  kKwResumeForRun = 28,
  kKwRunApp = 29,
  kKwRunAppAndWaitForClose = 30,
  kKwRunAppAndWaitForInputIdle = 31,
  kKwSetVolume = 32,
  kKwShutdown = 33,
  kKwSleep = 34,
  kKwStartTime = 35,
  kKwSuspend = 36,
  kKwTask = 37,
  kKwTimeLimit = 38,
  kKwUpVolume = 39,
  kKwWaitThreads = 40,
  kKwWriteToLog = 41,
};

/// Returns the index of the keyword named exactly `text` (already lower
/// case, zero-ended), or -1. Binary search; allocates nothing.
int FindKeyword(const char16_t* text);

}  // namespace tovrin
