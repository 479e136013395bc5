#include "config/keywords.h"

#include <cstddef>

namespace tovrin {

// Every handler is null here: the language knows what a keyword is, not how
// a command runs. The interpreter binds `sleep` and commands/command_table.cc
// binds the rest; a command left unbound fails like any failed command.
const Keyword KeywordTable[kKeywordCount] = {
    {"appdomain", nullptr, -1, ArgString, CtxTask | OwnsString, 1},
    {"apppassword", nullptr, -1, ArgString, CtxTask | OwnsString, 2},
    {"appuser", nullptr, -1, ArgString, CtxTask | OwnsString, 0},
    {"beep", nullptr, -1, ArgNumberPair, CtxTask | Setting, 0},
    // Not in the original language: a job's catch-up policy after a late
    // timer (sched/catch_up.h).
    {"catchup", nullptr, -1, ArgCatchUp, CtxJob | LowercaseArg, 0},
    {"closelogfile", nullptr, -1, ArgNone, CtxTask, 0},
    {"crontime", nullptr, -1, ArgCronSpec, CtxJob, 0},
    {"downvolume", nullptr, -1, ArgNumber, CtxTask, 0},
    {"ejectdevice", nullptr, -1, ArgChar, CtxTask, 0},
    {"else", nullptr, -1, ArgNone, CtxTask | FlowControl, 1},
    {"endif", nullptr, -1, ArgNone, CtxTask | FlowControl, 2},
    {"exit", nullptr, -1, ArgNone, CtxTask | FlowControl, 4},
    {"goto", nullptr, -1, ArgString, CtxTask | FlowControl | OwnsString, 3},
    {"hibernate", nullptr, -1, ArgNumber, CtxTask, 0},
    {"if", nullptr, -1, ArgCondition, CtxTask | FlowControl, 0},
    {"job", nullptr, -1, ArgBlock, CtxTop | LowercaseArg, CtxJob},
    {"loaddevice", nullptr, -1, ArgChar, CtxTask, 0},
    {"lockworkstation", nullptr, -1, ArgNone, CtxTask, 0},
    {"logend", nullptr, -1, ArgOnOff, CtxTask | LowercaseArg | Setting, 0x4000},
    {"logstart", nullptr, -1, ArgOnOff, CtxTask | LowercaseArg | Setting, 0x2000},
    // Not in the original language: the task that runs when a run of the
    // job does not succeed (exec/failure_tasks.h); at top level, every job's.
    {"onfailure", nullptr, -1, ArgFailureTask, CtxTop | CtxJob | LowercaseArg, 0},
    {"onstarthalvo", nullptr, 0, ArgBlock, CtxTop | LowercaseArg | SpecialTask, CtxTask},
    {"openlogfile", nullptr, -1, ArgNone, CtxTask, 0},
    // Not in the original language: how much of what a job's programs
    // print its run keeps (exec/run_output.h).
    {"outputlimit", nullptr, -1, ArgOutputLimit, CtxJob, 0},
    // Not in the original language: what a run due while the job's earlier
    // run still runs does (exec/overlap_gate.h).
    {"overlap", nullptr, -1, ArgOverlap, CtxJob | LowercaseArg, 0},
    {"period", nullptr, -1, ArgSeconds, CtxJob, 0},
    {"playsound", nullptr, -1, ArgString, CtxTask | OwnsString, 0},
    {"reboot", nullptr, -1, ArgNumber, CtxTask, 0},
    {"resumeforrun", nullptr, -1, ArgOnOff, CtxJob | LowercaseArg | Setting, 1},
    {"runapp", nullptr, -1, ArgString, CtxTask | OwnsString, 0},
    {"runappandwaitforclose", nullptr, -1, ArgString, CtxTask | OwnsString, 0},
    {"runappandwaitforinputidle", nullptr, -1, ArgString, CtxTask | OwnsString, 0},
    {"setvolume", nullptr, -1, ArgNumber, CtxTask, 0},
    {"shutdown", nullptr, -1, ArgNumber, CtxTask, 0},
    {"sleep", nullptr, -1, ArgNumber, CtxTask | Setting, 1},
    {"starttime", nullptr, -1, ArgDateTime, CtxJob, 0},
    {"suspend", nullptr, -1, ArgNumber, CtxTask, 0},
    {"task", nullptr, -1, ArgBlock, CtxTop | CtxJob | LowercaseArg, CtxTask},
    // Not in the original language: how long a run of the job may last
    // (exec/time_limits.h).
    {"timelimit", nullptr, -1, ArgTimeLimit, CtxJob, 0},
    {"upvolume", nullptr, -1, ArgNumber, CtxTask, 0},
    {"waitthreads", nullptr, -1, ArgNumber, CtxTop | Setting, 0},
    {"writetolog", nullptr, -1, ArgText, CtxTask | OwnsString | KeepsStatus, 0},
};

int FindKeyword(const char16_t* text) {
  int low = 0;
  int high = kKeywordCount - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const char* name = KeywordTable[middle].name;
    size_t i = 0;
    // Each name byte is one UTF-16 unit; stop at the first difference or end.
    while (static_cast<char16_t>(static_cast<unsigned char>(name[i])) == text[i] && text[i] != 0) ++i;
    const int difference = static_cast<int>(static_cast<unsigned char>(name[i])) -
                           static_cast<int>(static_cast<uint16_t>(text[i]));
    if (difference == 0) return middle;
    if (difference > 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

}  // namespace tovrin
