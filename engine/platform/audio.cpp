/*
 * Turns WAV bytes into clips in one fixed sample format and mixes playing clips into the buffers
 * SDL asks for. Decoding ends in a shared, constant sample vector; each play adds a voice that
 * holds a reference to it and its own position. SDL's audio thread pulls sound through Callback
 * into Mix, while the program's calls change the same mixer. With a device open, calls that change
 * the mixer or look at its voices therefore hold the device lock, which keeps the callback out.
 */
#include "engine/platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/diagnostics.h"
#include "engine/platform/atomic_file.h"

namespace velmora::engine::platform {

AudioClip AudioClip::FromSamples(std::vector<float> stereo_samples) {
  // Half a frame would shift left and right for a reader that steps by two, so an odd last sample
  // is dropped: 5 samples become 4, or 2 frames.
  if (stereo_samples.size() % kMixChannels != 0) stereo_samples.pop_back();
  AudioClip clip;
  clip.samples_ = std::make_shared<const std::vector<float>>(std::move(stereo_samples));
  return clip;
}

int64_t AudioClip::Frames() const {
  return samples_ ? static_cast<int64_t>(samples_->size() / kMixChannels) : 0;
}

std::span<const float> AudioClip::Samples() const {
  if (!samples_) return {};
  return *samples_;
}

AudioClipResult DecodeWav(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {false, {}, "wav: no data"};
  // SDL takes the length as an int; this limit keeps the cast below in range.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX / 16)) return {false, {}, "wav: too large"};
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return {false, {}, std::string("wav: ") + SDL_GetError()};
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 hands the stream to SDL, which closes it on failure too, so no path here frees it.
  if (SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length) == nullptr) {
    return {false, {}, std::string("wav: ") + SDL_GetError()};
  }
  // One whole-buffer conversion: SDL's streaming converter drops the last part of a
  // resampled sound on flush.
  if (length == 0) {
    SDL_FreeWAV(buffer);
    // A WAV without sound data is a success with an empty clip, which both Play methods ignore.
    return {true, AudioClip(), {}};
  }
  SDL_AudioCVT conversion{};
  // Returns 1 when a conversion is needed, 0 when the data already has the mixer's format, and a
  // negative value on error.
  const int built = SDL_BuildAudioCVT(&conversion, spec.format, spec.channels, spec.freq,
                                      AUDIO_F32SYS, kMixChannels, kMixRate);
  if (built < 0) {
    SDL_FreeWAV(buffer);
    return {false, {}, std::string("wav: cannot convert: ") + SDL_GetError()};
  }
  // SDL converts in place, and intermediate stages can be larger than the input, so the buffer is
  // sized by len_mult.
  std::vector<uint8_t> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(conversion.len_mult, 1)));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  std::size_t converted_bytes = length;
  if (built == 1) {
    conversion.buf = work.data();
    conversion.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&conversion) != 0) {
      return {false, {}, std::string("wav: cannot convert: ") + SDL_GetError()};
    }
    converted_bytes = static_cast<std::size_t>(conversion.len_cvt);
  }
  // The division drops an incomplete float at the end, and the resize below an incomplete frame:
  // 22 bytes give 5 floats, then 4.
  std::vector<float> samples(converted_bytes / sizeof(float));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
  samples.resize(samples.size() - samples.size() % kMixChannels);
  return {true, AudioClip::FromSamples(std::move(samples)), {}};
}

AudioClipResult DecodeWavFile(const std::filesystem::path& path) {
  int error = 0;
  const auto bytes = ReadWholeFile(path, &error);
  if (!bytes) return {false, {}, std::string("wav: cannot read file: ") + std::strerror(error)};
  return DecodeWav(*bytes);
}

// --- mixer -------------------------------------------------------------------------

void AudioMixer::Play(const AudioClip& clip, float volume) {
  if (clip.Empty()) return;
  // Voices stay in the order they were started, so the first one is the oldest.
  if (static_cast<int>(voices_.size()) >= kMaxVoices) voices_.erase(voices_.begin());
  voices_.push_back({clip.samples_, 0, std::clamp(volume, 0.0f, 1.0f)});
}

void AudioMixer::Volume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioMixer::Mix(float* output, int frames) {
  const std::size_t count = static_cast<std::size_t>(frames) * kMixChannels;
  std::fill(output, output + count, 0.0f);
  for (Voice& voice : voices_) {
    const std::vector<float>& samples = *voice.samples;
    // A voice near its end fills only part of the buffer: with 100 samples left and 2048 wanted it
    // adds 100, and the rest keeps what the other voices give. This also keeps position from
    // passing the size, so the subtraction cannot wrap.
    const std::size_t n = std::min(count, samples.size() - voice.position);
    const float gain = voice.volume * volume_;
    for (std::size_t i = 0; i < n; ++i) output[i] += samples[voice.position + i] * gain;
    voice.position += n;
  }
  // Dropping a voice also drops its hold on the samples.
  std::erase_if(voices_,
                [](const Voice& voice) { return voice.position >= voice.samples->size(); });
  // Limited once, after the sum, so that voices of opposite sign can cancel first; 0.8 + 0.7 = 1.5
  // becomes 1.
  for (std::size_t i = 0; i < count; ++i) output[i] = std::clamp(output[i], -1.0f, 1.0f);
}

// --- player ------------------------------------------------------------------------

AudioPlayer::AudioPlayer(std::string_view driver) {
  // Set before the audio subsystem starts, since that is when SDL picks its driver.
  if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, std::string(driver).c_str());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_error_ = std::string("audio: no audio system: ") + SDL_GetError();
    Log(Severity::Message, "No audio output device; sounds are off");
    return;
  }
  subsystem_started_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kMixRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kMixChannels;
  wanted.samples = 1024;
  wanted.callback = &AudioPlayer::Callback;
  // The callback gets the mixer rather than the player, so it does not depend on where the player
  // lives.
  wanted.userdata = mixer_.get();
  // No allowed changes: SDL converts to whatever the hardware wants behind the callback.
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    open_error_ = std::string("audio: no output device: ") + SDL_GetError();
    Log(Severity::Message, "No audio output device; sounds are off");
    // Balances the successful init above; clearing the flag keeps the destructor from doing it a
    // second time.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_started_ = false;
    return;
  }
  // SDL opens devices paused; callbacks begin only after this.
  SDL_PauseAudioDevice(device_, 0);
}

AudioPlayer::~AudioPlayer() {
  // Closed before the members are destroyed, so no callback can run on a mixer that is gone.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioPlayer::Callback(void* user_data, uint8_t* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(user_data);
  // SDL counts in bytes and the mixer in frames of 8 bytes: a length of 8192 is 1024 frames.
  mixer->Mix(reinterpret_cast<float*>(stream),
             length / static_cast<int>(sizeof(float) * kMixChannels));
}

bool AudioPlayer::Play(const AudioClip& clip, float volume) {
  if (device_ == 0 || clip.Empty()) return false;
  SDL_LockAudioDevice(device_);
  mixer_->Play(clip, volume);
  SDL_UnlockAudioDevice(device_);
  return true;
}

void AudioPlayer::StopAll() {
  if (device_ == 0) return mixer_->StopAll();
  SDL_LockAudioDevice(device_);
  mixer_->StopAll();
  SDL_UnlockAudioDevice(device_);
}

float AudioPlayer::Volume() const { return mixer_->Volume(); }

void AudioPlayer::Volume(float volume) {
  // Without a device there is no audio thread and so no lock to take; the volume is stored all the
  // same.
  if (device_ == 0) return mixer_->Volume(volume);
  SDL_LockAudioDevice(device_);
  mixer_->Volume(volume);
  SDL_UnlockAudioDevice(device_);
}

int AudioPlayer::Active_voices() const {
  if (device_ == 0) return 0;
  // Mix removes finished voices on the audio thread, so even counting them needs the lock.
  SDL_LockAudioDevice(device_);
  const int voices = mixer_->Active_voices();
  SDL_UnlockAudioDevice(device_);
  return voices;
}

}  // namespace velmora::engine::platform
