/*
 * Converts volumes to a control's range and back in whole numbers, adding half the divisor before
 * each division to round to the nearest. AtLeastOneStep uses both directions to find a volume that
 * really moves a coarse control.
 */
#include "commands/sound/volume_scale.h"

#include "commands/sound/audio_commands.h"

namespace tovrin {
namespace {

// Wide enough for any product of a volume and a 64-bit range.
using Wide = unsigned __int128;

}  // namespace

int64_t VolumeToControl(uint32_t volume, int64_t min, int64_t max) {
  if (volume > kMaxVolume) volume = kMaxVolume;
  // Subtracted as unsigned, since a range with a negative `min` can exceed int64_t.
  const Wide range = static_cast<Wide>(static_cast<uint64_t>(max) - static_cast<uint64_t>(min));
  const Wide steps = (2 * Wide{volume} * range + kMaxVolume) / (2 * Wide{kMaxVolume});
  return static_cast<int64_t>(static_cast<uint64_t>(min) + static_cast<uint64_t>(steps));
}

uint32_t VolumeFromControl(int64_t raw, int64_t min, int64_t max) {
  if (raw <= min) return 0;
  if (raw >= max) return kMaxVolume;
  const Wide range = static_cast<Wide>(static_cast<uint64_t>(max) - static_cast<uint64_t>(min));
  const Wide offset = static_cast<Wide>(static_cast<uint64_t>(raw) - static_cast<uint64_t>(min));
  return static_cast<uint32_t>((2 * offset * kMaxVolume + range) / (2 * range));
}

uint32_t AtLeastOneStep(uint32_t current, uint32_t wanted, uint32_t steps) {
  const int64_t from = VolumeToControl(current, 0, steps);
  int64_t to = VolumeToControl(wanted, 0, steps);
  if (to != from) return wanted;
  // With 100 steps, 30000 and 30100 both fall on step 46, so the result is step 47, volume 30801.
  to += wanted > current ? 1 : -1;
  if (to < 0) to = 0;
  if (to > int64_t{steps}) to = steps;
  return VolumeFromControl(to, 0, steps);
}

}  // namespace tovrin
