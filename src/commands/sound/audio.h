// The computer's sound: tones, sound files and the master volume. One
// process-wide instance acts on the machine (the Windows waveform and mixer
// services, or ALSA on Linux); tests install a fake that records the calls.
#pragma once

#include <cstdint>
#include <memory>

namespace tovrin {

/// The master volume control, open until this object goes.
class MasterVolumeControl {
 public:
  virtual ~MasterVolumeControl() = default;
  /// Reads the volume (0 to 65535) into `value`; false, with `value`
  /// untouched, when the read fails.
  virtual bool Read(uint32_t& value) = 0;
  /// Sets every channel to `value` (0 to 65535); false when refused.
  virtual bool Write(uint32_t value) = 0;
  /// The number of steps from silent to loudest: a hardware control may have
  /// as few as 32, and a write then lands on the nearest. 65535 or more for
  /// a control as fine as the volume scale, or one that does not tell.
  virtual uint32_t Steps() = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  /// Sounds a tone of `frequency` hertz for `duration_ms` and returns when it
  /// has ended; false when it could not be sounded.
  virtual bool Beep(uint32_t frequency, uint32_t duration_ms) = 0;
  /// Starts playing the sound file at `path` (null: no file name) in the
  /// background; false when the file is missing or unplayable, or a sound of
  /// this process still plays (that one goes on).
  virtual bool PlaySoundFile(const char16_t* path) = 0;
  /// Opens the master volume control; null when there is no mixer, no
  /// master control, or no sound server.
  virtual std::unique_ptr<MasterVolumeControl> OpenMasterVolume() = 0;
};

/// Returns the installed instance, else the platform's own.
Audio& TheAudio();

/// Installs `audio` (null: the platform's own) and returns the one it
/// replaces. Called before workers start, or by tests.
Audio* SetAudio(Audio* audio);

/// Returns the platform's own instance; lives for the process.
Audio& PlatformAudio();

/// Opens the master volume control of TheAudio(); null when there is none.
std::unique_ptr<MasterVolumeControl> OpenMasterVolume();

}  // namespace tovrin
