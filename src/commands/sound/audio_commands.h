// The task commands that sound a tone, play a sound file and set or change
// the master volume. None writes a log line: a failure leaves errorlevel at 1.
#pragma once

#include <cstdint>

#include "exec/task_context.h"

namespace tovrin {

inline constexpr uint32_t kMaxVolume = 65535;

/// Returns `value` limited to 0..kMaxVolume.
uint32_t ClampVolume(int64_t value);

/// `beep`: frequency in the low 16 bits of `argument`, duration in ms in the
/// high 16 bits; returns when the tone has ended.
void BeepCommand(TaskContext& context, uintptr_t argument);

/// `playsound`: `argument` is the file's path (0: none); the task goes on
/// while the sound plays.
void PlaySoundCommand(TaskContext& context, uintptr_t argument);

/// `setvolume`: `argument` read as signed 32-bit, clamped.
void SetVolumeCommand(TaskContext& context, uintptr_t argument);

/// `upvolume` and `downvolume`: add or take away the signed 32-bit argument.
void UpVolumeCommand(TaskContext& context, uintptr_t argument);
void DownVolumeCommand(TaskContext& context, uintptr_t argument);

/// Adds `change` to the master volume, clamped; succeeds only when the
/// volume was read and the new value differs and was written.
void ChangeVolume(TaskContext& context, int64_t change);

}  // namespace tovrin
