// The master volume is 0..65535 everywhere in the system; a mixer control
// has its own range. These map one onto the other so that every volume
// survives the way there and back whenever the range has at least 65536
// steps.
#pragma once

#include <cstdint>

namespace tovrin {

/// Returns the control value for `volume` (0..65535) in [min, max], the
/// nearest step (halves up). Needs min < max.
int64_t VolumeToControl(uint32_t volume, int64_t min, int64_t max);

/// Returns the volume (0..65535) for the control value `raw`, the nearest
/// one (halves up); values outside [min, max] count as the nearer bound.
uint32_t VolumeFromControl(int64_t raw, int64_t min, int64_t max);

/// Returns the volume to write so that a control of `steps` steps (fewer
/// than 65535) moves from `current` towards `wanted`, which differ: `wanted`
/// itself when the control can tell the two apart, else the volume of the
/// neighbouring step in that direction, else (at the end of its range)
/// `current`.
uint32_t AtLeastOneStep(uint32_t current, uint32_t wanted, uint32_t steps);

}  // namespace tovrin
