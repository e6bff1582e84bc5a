#pragma once

// One-shot sound effects. Clips are decoded from WAV once, converted to the mixer's own
// format (stereo 32-bit float at kMixRate), and played through the SDL audio device with
// any number of overlapping plays summed. Without an audio device (headless machines,
// CI) nothing fails: playing reports false and is silent.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine::platform {

inline constexpr int kMixRate = 48000;  // frames per second
inline constexpr int kMixChannels = 2;  // interleaved left, right

class AudioClip {
 public:
  AudioClip() = default;
  // Samples already in the mixer format: interleaved stereo at kMixRate, nominally -1..1.
  static AudioClip FromSamples(std::vector<float> stereo_samples);

  bool Empty() const { return Frames() == 0; }
  int64_t Frames() const;
  double Seconds() const { return static_cast<double>(Frames()) / kMixRate; }
  std::span<const float> Samples() const;

 private:
  friend class AudioMixer;
  // Shared with the voices that play it, so a clip may be dropped while it sounds.
  std::shared_ptr<const std::vector<float>> samples_;
};

struct AudioClipResult {
  bool ok = false;
  AudioClip clip;
  std::string error;
  explicit operator bool() const { return ok; }
};

// Any PCM, float, IMA ADPCM or µ/A-law WAV that SDL reads; damaged data is a failure.
AudioClipResult DecodeWav(std::span<const uint8_t> bytes);
AudioClipResult DecodeWavFile(const std::filesystem::path& path);

// Sums the playing voices into output buffers. Plain data: no device, no thread; the
// player calls it from the audio thread under the device lock.
class AudioMixer {
 public:
  static constexpr int kMaxVoices = 32;  // a new play beyond this replaces the oldest

  void Play(const AudioClip& clip, float volume);
  // Writes `frames` stereo frames: the sum of every voice × its volume × Volume(), limited
  // to -1..1. Voices that reach their end are dropped.
  void Mix(float* output, int frames);
  void StopAll() { voices_.clear(); }

  float Volume() const { return volume_; }
  void Volume(float volume);  // clamped to 0..1
  int Active_voices() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;  // index into samples
    float volume = 1.0f;
  };
  std::vector<Voice> voices_;
  float volume_ = 1.0f;
};

class AudioPlayer {
 public:
  // Opens the default output device, or the SDL audio driver named by `driver` ("dummy"
  // for a device that plays into nothing). Failure leaves the player closed, not broken.
  explicit AudioPlayer(std::string_view driver = {});
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  bool Is_open() const { return device_ != 0; }
  // Why the device could not be opened; empty when open.
  const std::string& Open_error() const { return open_error_; }

  // Starts one play of the clip at `volume` (0..1) over whatever is playing. False, and
  // silent, when no device is open or the clip is empty.
  bool Play(const AudioClip& clip, float volume = 1.0f);
  void StopAll();
  float Volume() const;
  void Volume(float volume);
  int Active_voices() const;

 private:
  static void Callback(void* user_data, uint8_t* stream, int length);

  uint32_t device_ = 0;
  bool subsystem_started_ = false;
  std::string open_error_;
  // Heap-held so the audio thread's pointer stays valid if the player object moves memory.
  std::unique_ptr<AudioMixer> mixer_ = std::make_unique<AudioMixer>();
};

}  // namespace velmora::engine::platform
