// Linux only: collects the end of programs nobody waits for, so that none of
// them stays behind as a zombie child of the service.
#pragma once

namespace tovrin {

/// Takes over `pidfd`, a process descriptor of a child of this process, and
/// reaps that child once it has ended, on a thread of its own that is
/// started at the first call (a service that starts no program has none).
void ReapWhenEnded(int pidfd);

/// Reaps the child `pid` once it has ended, where no process descriptor can
/// be had for it (an older kernel, a filter that refuses the call, or no
/// descriptor left): the same thread looks at such children at a short
/// interval instead of being told.
void ReapPidWhenEnded(int pid);

}  // namespace tovrin
