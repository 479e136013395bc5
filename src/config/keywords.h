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

inline constexpr int kKeywordCount = 41;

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
  kKwOnStartHalvo = 20,
  kKwOpenLogFile = 21,
  kKwOutputLimit = 22,
  kKwOverlap = 23,
  kKwPeriod = 24,
  kKwPlaySound = 25,
  kKwReboot = 26,
  kKwResumeForRun = 27,
  kKwRunApp = 28,
  kKwRunAppAndWaitForClose = 29,
  kKwRunAppAndWaitForInputIdle = 30,
  kKwSetVolume = 31,
  kKwShutdown = 32,
  kKwSleep = 33,
  kKwStartTime = 34,
  kKwSuspend = 35,
  kKwTask = 36,
  kKwTimeLimit = 37,
  kKwUpVolume = 38,
  kKwWaitThreads = 39,
  kKwWriteToLog = 40,
};

/// Returns the index of the keyword named exactly `text` (already lower
/// case, zero-ended), or -1. Binary search; allocates nothing.
int FindKeyword(const char16_t* text);

}  // namespace tovrin
