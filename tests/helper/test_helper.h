// The program the launching tests start, and what it needs of the platform.
#pragma once

#include <string>

namespace tovrin::helper {

/// Waits `ms` milliseconds; the windowed variant keeps its message loop
/// running meanwhile, so that it counts as ready for input.
void Pause(int ms);

/// Returns what identifies the account the helper runs under, one
/// "name=value" per line (Linux: uid, gid, groups and the account's
/// environment variables).
std::string Identity();

/// Returns what the helper got of its parent's process, one "name=value"
/// per line (Linux: its descriptors beyond the standard three, whether it
/// leads a session and a process group of its own, whether NOTIFY_SOCKET is
/// set, and its blocked and ignored signals as the kernel lists them).
std::string Process();

/// Returns what the helper's standard input is (Linux: the target of
/// /proc/self/fd/0), for the tests of what a program reads.
std::string Input();

/// Starts another helper with `arguments`, separated by single blanks, and
/// does not wait for it.
void Spawn(const std::string& arguments);

/// Ends the helper by signal `number` where the platform has signals.
void RaiseSignal(int number);

/// Makes standard output write bytes as given (Windows: no CR added).
void BinaryOutput();

}  // namespace tovrin::helper
