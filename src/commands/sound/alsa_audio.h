// The Linux sound backend's own state, for its tests. Linux only.
#pragma once

namespace tovrin {

/// Whether a sound that PlaySoundFile started is still playing (its device
/// not yet closed).
bool AlsaSoundPlaying();

}  // namespace tovrin
