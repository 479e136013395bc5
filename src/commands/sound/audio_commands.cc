#include "commands/sound/audio_commands.h"

#include <memory>

#include "commands/sound/audio.h"
#include "commands/sound/volume_scale.h"

namespace tovrin {
namespace {

int64_t SignedArgument(uintptr_t argument) {
  return static_cast<int32_t>(static_cast<uint32_t>(argument));
}

}  // namespace

uint32_t ClampVolume(int64_t value) {
  if (value < 0) return 0;
  if (value > kMaxVolume) return kMaxVolume;
  return static_cast<uint32_t>(value);
}

void BeepCommand(TaskContext& context, uintptr_t argument) {
  const uint32_t word = static_cast<uint32_t>(argument);
  if (TheAudio().Beep(word & 0xFFFF, word >> 16)) context.errorlevel = 0;
}

void PlaySoundCommand(TaskContext& context, uintptr_t argument) {
  if (TheAudio().PlaySoundFile(reinterpret_cast<const char16_t*>(argument))) context.errorlevel = 0;
}

void SetVolumeCommand(TaskContext& context, uintptr_t argument) {
  const std::unique_ptr<MasterVolumeControl> control = OpenMasterVolume();
  if (control == nullptr) return;
  if (control->Write(ClampVolume(SignedArgument(argument)))) context.errorlevel = 0;
}

void UpVolumeCommand(TaskContext& context, uintptr_t argument) {
  ChangeVolume(context, SignedArgument(argument));
}

void DownVolumeCommand(TaskContext& context, uintptr_t argument) {
  // 64-bit, so that the most negative amount turns into a rise as well.
  ChangeVolume(context, -SignedArgument(argument));
}

void ChangeVolume(TaskContext& context, int64_t change) {
  const std::unique_ptr<MasterVolumeControl> control = OpenMasterVolume();
  if (control == nullptr) return;
  uint32_t current = 0;
  // Without a volume read there is nothing to add to: deriving one from a
  // guess could turn the sound up or silence it.
  if (!control->Read(current)) return;
  uint32_t wanted = ClampVolume(int64_t{current} + change);
  if (wanted == current) return;
  // A coarse control would round a small change back to where it is: it
  // moves by one of its own steps at least.
  const uint32_t steps = control->Steps();
  if (steps > 0 && steps < kMaxVolume) wanted = AtLeastOneStep(current, wanted, steps);
  if (wanted == current) return;
  if (control->Write(wanted)) context.errorlevel = 0;
}

}  // namespace tovrin
