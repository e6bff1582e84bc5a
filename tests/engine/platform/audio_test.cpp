/*
 * Checks WAV decoding, the mixer's arithmetic and the player's behaviour with and without a
 * device. SineWav builds complete files in memory, and Constant makes clips of a single level so
 * that a mix can be predicted sample by sample. The mixer tests pull frames themselves through
 * Mix, which makes their timing exact. The player tests look only at return values, state and
 * voice counts, since no output can be captured from it here.
 */
#include "engine/platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/platform/test_folder.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::platform {
namespace {

// A PCM WAV file: `channels` × `bits` at `rate`, holding a 440 Hz sine of amplitude 0.5
// (the same in every channel) for `frames` frames.
std::vector<uint8_t> SineWav(int rate, int channels, int bits, int frames) {
  // The samples are built before the header, because the header states their size in bytes.
  std::vector<uint8_t> data;
  for (int f = 0; f < frames; ++f) {
    const double value = 0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * f / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 16) {
        // A value of 0.5 gives 16383.5, rounded to 16384 or 0x4000, and is stored low byte first
        // as 00 40.
        const auto sample = static_cast<int16_t>(std::lround(value * 32767));
        data.push_back(static_cast<uint8_t>(sample & 0xff));
        data.push_back(static_cast<uint8_t>((sample >> 8) & 0xff));
      } else {
        // 8-bit WAV samples are unsigned with silence at 128, so 0.5 becomes 191.5 and rounds to
        // 192.
        data.push_back(static_cast<uint8_t>(std::lround(128 + value * 127)));
      }
    }
  }
  std::vector<uint8_t> wav;
  // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
  // chunk's tag and size.
  wav.reserve(44 + data.size());
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto put16 = [&](uint16_t v) {
    wav.push_back(static_cast<uint8_t>(v));
    wav.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(t[i]));
  };
  // Bytes per frame over all channels: 2 channels of 16 bits give 4. The byte rate below is
  // derived from it.
  const int block = channels * bits / 8;
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 plus the samples.
  put32(static_cast<uint32_t>(36 + data.size()));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate * block));
  put16(static_cast<uint16_t>(block));
  put16(static_cast<uint16_t>(bits));
  tag("data");
  put32(static_cast<uint32_t>(data.size()));
  wav.insert(wav.end(), data.begin(), data.end());
  return wav;
}

float Peak(std::span<const float> samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(Audio, DecodesWavIntoMixerFormat) {
  struct Case {
    int rate, channels, bits;
  };
  for (const Case c : {Case{22050, 1, 16}, Case{44100, 2, 8}, Case{48000, 2, 16}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                 std::to_string(c.bits) + " bit");
    // Scaling the frame count with the rate keeps every case at the same length: 22050 Hz gives
    // 2205 frames.
    const int frames = c.rate / 10;  // 0.1 s
    const auto decoded = DecodeWav(SineWav(c.rate, c.channels, c.bits, frames));
    ASSERT_TRUE(decoded) << decoded.error;
    // The length is checked with some slack, since converting to the mixer's rate need not yield
    // an exact number of frames.
    EXPECT_NEAR(decoded.clip.Seconds(), 0.1, 0.005);
    const auto samples = decoded.clip.Samples();
    EXPECT_NEAR(Peak(samples), 0.5f, 0.03f);
    // A mono or identical-channel source plays the same on both sides.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
      // Samples are interleaved, so i is a left sample and i + 1 the right one of the same frame.
      ASSERT_NEAR(samples[i], samples[i + 1], 1e-3f) << i;
    }
  }
}

TEST(Audio, DamagedWavFailsWithMessage) {
  const auto good = SineWav(22050, 1, 16, 100);
  std::vector<std::vector<uint8_t>> cases;
  cases.emplace_back();                                 // empty
  cases.emplace_back(good.begin(), good.begin() + 20);  // cut inside the format chunk
  const std::string junk = "RIFF\0\0\0\0JUNK";
  cases.emplace_back(junk.begin(), junk.end());  // not a WAVE file
  cases.push_back(good);
  // The encoding tag starts at byte 20, after the 12-byte RIFF header and the 8-byte head of the
  // format chunk.
  cases.back()[20] = 0x55;  // unknown encoding tag
  for (const auto& bytes : cases) {
    const auto decoded = DecodeWav(bytes);
    EXPECT_FALSE(decoded) << bytes.size();
    EXPECT_FALSE(decoded.error.empty());
  }
  testing::TestFolder folder;
  EXPECT_FALSE(DecodeWavFile(folder / "missing.wav"));
  testing::WriteText(folder / "tone.wav", std::string(good.begin(), good.end()));
  EXPECT_TRUE(DecodeWavFile(folder / "tone.wav"));
}

AudioClip Constant(float value, int frames) {
  // Mixer format has two samples per frame, so the vector holds twice the number of frames.
  return AudioClip::FromSamples(std::vector<float>(static_cast<std::size_t>(frames) * 2, value));
}

TEST(Audio, MixerSumsOverlappingPlaysWithVolume) {
  AudioMixer mixer;
  mixer.Play(Constant(0.25f, 100), 1.0f);
  mixer.Play(Constant(0.5f, 40), 0.5f);
  std::vector<float> out(2 * 60);
  // The 40-frame clip fills out[0] to out[79] and ends inside this call; the 100-frame clip has 40
  // frames left for the next.
  mixer.Mix(out.data(), 60);
  EXPECT_FLOAT_EQ(out[0], 0.5f);    // 0.25 + 0.5 × 0.5
  EXPECT_FLOAT_EQ(out[79], 0.5f);   // last frame of the short clip, right channel
  EXPECT_FLOAT_EQ(out[80], 0.25f);  // short clip over
  EXPECT_EQ(mixer.Active_voices(), 1);

  // The mixer's volume multiplies each play's own: 0.25 × 1.0 × 0.5 = 0.125.
  mixer.Volume(0.5f);
  mixer.Mix(out.data(), 60);  // 40 frames left of the long clip, then silence
  EXPECT_FLOAT_EQ(out[0], 0.125f);
  EXPECT_FLOAT_EQ(out[79], 0.125f);
  EXPECT_FLOAT_EQ(out[80], 0.0f);
  EXPECT_EQ(mixer.Active_voices(), 0);
}

TEST(Audio, MixerLimitsLoudSumsAndVoiceCount) {
  AudioMixer mixer;
  // Five plays more than the limit must not raise the voice count past it.
  for (int i = 0; i < AudioMixer::kMaxVoices + 5; ++i) mixer.Play(Constant(0.9f, 10), 1.0f);
  EXPECT_EQ(mixer.Active_voices(), AudioMixer::kMaxVoices);
  mixer.Play(AudioClip(), 1.0f);  // empty clip: nothing to play
  EXPECT_EQ(mixer.Active_voices(), AudioMixer::kMaxVoices);
  std::vector<float> out(2 * 4);
  mixer.Mix(out.data(), 4);
  // Two voices at 0.9 already sum to 1.8, so each sample has to be held at exactly full scale.
  for (float s : out) EXPECT_EQ(s, 1.0f);
  // Only 4 of the clips' 10 frames have been mixed, so the voices are still active and it is
  // StopAll that ends them.
  mixer.StopAll();
  EXPECT_EQ(mixer.Active_voices(), 0);
}

TEST(Audio, PlayerWithoutDeviceIsSilentNoOp) {
  // An unknown driver name makes opening fail. The player must stay usable afterwards, with each
  // call below doing nothing.
  AudioPlayer player("velmora-no-such-driver");
  EXPECT_FALSE(player.Is_open());
  EXPECT_FALSE(player.Open_error().empty());
  EXPECT_FALSE(player.Play(Constant(0.5f, 100)));
  player.Volume(0.3f);
  player.StopAll();
  EXPECT_EQ(player.Active_voices(), 0);
}

TEST(Audio, PlayerOnNullDeviceAcceptsPlays) {
  AudioPlayer player("dummy");
  if (!player.Is_open())
    VELMORA_REQUIREMENT_MISSING("this SDL has no dummy audio driver: " << player.Open_error());
  EXPECT_TRUE(player.Play(Constant(0.5f, kMixRate)));  // one second: still playing below
  EXPECT_TRUE(player.Play(Constant(0.5f, kMixRate), 0.5f));
  EXPECT_EQ(player.Active_voices(), 2);
  // An empty clip is refused even with an open device.
  EXPECT_FALSE(player.Play(AudioClip()));
  player.StopAll();
  EXPECT_EQ(player.Active_voices(), 0);
}

}  // namespace
}  // namespace velmora::engine::platform
