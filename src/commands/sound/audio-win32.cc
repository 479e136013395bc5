// Tones, sound files and the master volume through the Windows waveform and
// mixer services.
#include <windows.h>
#include <mmsystem.h>

#include "commands/sound/audio.h"
#include "commands/sound/audio_commands.h"

namespace tovrin {
namespace {

// Play the named file in the background; fail rather than cut short a sound
// of this process, and play nothing when the file cannot be played.
constexpr DWORD kPlayFlags = SND_FILENAME | SND_NOSTOP | SND_NODEFAULT | SND_ASYNC;
static_assert(kPlayFlags == 0x20013);
// No name stops the sound that plays. SND_NOSTOP would make the stop yield
// to that very sound, and the call fail while one plays.
constexpr DWORD kStopFlags = SND_NODEFAULT | SND_ASYNC;

class WindowsMasterVolume : public MasterVolumeControl {
 public:
  WindowsMasterVolume(HMIXER mixer, DWORD control_id, DWORD steps) : mixer_(mixer), steps_(steps) {
    details_.cbStruct = sizeof details_;
    details_.dwControlID = control_id;
    details_.cChannels = 1;  // one value for all channels
    details_.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
  }
  ~WindowsMasterVolume() override { mixerClose(mixer_); }

  bool Read(uint32_t& value) override {
    MIXERCONTROLDETAILS_UNSIGNED detail{};
    details_.paDetails = &detail;
    if (mixerGetControlDetailsW(Object(), &details_, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR) {
      return false;
    }
    value = detail.dwValue;
    return true;
  }

  bool Write(uint32_t value) override {
    MIXERCONTROLDETAILS_UNSIGNED detail{value};
    details_.paDetails = &detail;
    return mixerSetControlDetails(Object(), &details_, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
  }

  // The control's positions, as it reports them; none or one tells nothing.
  uint32_t Steps() override { return steps_ >= 2 && steps_ <= kMaxVolume ? steps_ - 1 : kMaxVolume; }

 private:
  HMIXEROBJ Object() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }
  HMIXER mixer_;
  DWORD steps_;
  MIXERCONTROLDETAILS details_{};
};

class WindowsAudio : public Audio {
 public:
  bool Beep(uint32_t frequency, uint32_t duration_ms) override {
    return ::Beep(frequency, duration_ms) != FALSE;
  }

  bool PlaySoundFile(const char16_t* path) override {
    if (path == nullptr || path[0] == u'\0') return PlaySoundW(nullptr, nullptr, kStopFlags) != FALSE;
    return PlaySoundW(reinterpret_cast<const wchar_t*>(path), nullptr, kPlayFlags) != FALSE;
  }

  // The volume control of the speakers line of mixer 0. Every record carries
  // its own sizeof: a 64-bit mixer refuses the sizes of the 32-bit records.
  std::unique_ptr<MasterVolumeControl> OpenMasterVolume() override {
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) return nullptr;
    const HMIXEROBJ object = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERLINEW line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    MIXERCONTROLW control{};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSW controls{};
    controls.cbStruct = sizeof controls;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    bool found = mixerGetLineInfoW(object, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR;
    if (found) {
      controls.dwLineID = line.dwLineID;
      found = mixerGetLineControlsW(object, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
    }
    if (!found) {
      mixerClose(mixer);
      return nullptr;
    }
    return std::make_unique<WindowsMasterVolume>(mixer, control.dwControlID, control.Metrics.cSteps);
  }
};

}  // namespace

Audio& PlatformAudio() {
  static WindowsAudio audio;
  return audio;
}

}  // namespace tovrin
