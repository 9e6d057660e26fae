// SPDX-License-Identifier: MIT
#include "engine/audio/audio_device.hpp"

#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_log.hpp"
#include "engine/audio/sound_source.hpp"

namespace Brindlecove::Audio {
namespace {

// 2^26 samples (10 minutes of 48 kHz stereo, 128 MiB as 16-bit): a larger
// file is no game clip, and decoding it whole would exhaust memory.
constexpr sf_count_t kMaxClipSamples = sf_count_t{1} << 26;
// One hitch of the frame loop is not worth more than this much silent mixing.
constexpr double kMaxSilentStep = 0.25;
// Upper limit of frames per render call in Update; the scratch buffer is sized from it, two floats
// per frame.
constexpr int kRenderChunkFrames = 4096;

// The backend that last made its context current, kept so that MakeCurrent can skip a redundant
// switch. It doesn't own the backend, whose destructor clears it.
const AudioBackend* g_current = nullptr;

std::atomic<bool> g_toldSilent{false};

// ALSA's signature for its error handler (alsa/error.h), declared here so the
// engine needs no ALSA headers: the library is reached only if it is present.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints nine lines of its own and OpenAL Soft one
// more before our single warning says the same thing. The handler is set on
// the copy of libasound that OpenAL Soft loads later (the same process-wide
// library, kept loaded for good so the setting lasts); a user who sets
// ALSOFT_LOGLEVEL keeps OpenAL's log.
void QuietenAudioLibraries() {
  // The initializer of a static local runs once, even when several threads open devices together.
  static const bool done = [] {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
      using SetHandler = int (*)(AlsaErrorHandler);
      if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaError);
    }
    return true;
  }();
  (void)done;
}

// Never returns null. On failure the backend comes back without device and context: Open accepts
// that as a silent device that mixes nothing, while OpenLoopback checks the context and throws.
std::shared_ptr<AudioBackend> CreateLoopbackBackend(int sampleRate, AudioDeviceKind kind) {
  auto backend = std::make_shared<AudioBackend>();
  backend->kind = kind;
  backend->sampleRate = sampleRate;
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return backend;
  if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return backend;
  }
  // Key and value pairs ended by a zero. The format must stay stereo float, because Update and
  // Render size their buffers as two floats per frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_MAX_AUXILIARY_SENDS,
                               2,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return backend;
  }
  backend->device = device;
  backend->context = context;
  backend->efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
  return backend;
}

ClipLoadResult Failure(std::string error) { return ClipLoadResult{nullptr, std::move(error)}; }

}  // namespace

// The order matters: a context must not be current when it is destroyed, and it has to be gone
// before its device is closed. Both pointers may be null after a failed open.
AudioBackend::~AudioBackend() {
  if (context) {
    if (g_current == this) g_current = nullptr;
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
}

bool AudioBackend::MakeCurrent() const noexcept {
  if (!context) return false;
  // Both checks are needed: g_current tells which backend switched last, and the OpenAL query
  // catches a context that was changed without going through here.
  if (g_current != this || alcGetCurrentContext() != context) {
    alcMakeContextCurrent(context);
    g_current = this;
  }
  return true;
}

static AudioDevice* g_shared = nullptr;

AudioDevice& AudioDevice::Shared() {
  if (g_shared) return *g_shared;
  // Opened on the first call that finds no shared device and then kept, so a program that calls
  // SetShared beforehand doesn't open the default output here.
  static std::unique_ptr<AudioDevice> fallback = Open();
  return *fallback;
}

void AudioDevice::SetShared(AudioDevice* device) noexcept { g_shared = device; }

AudioDevice::AudioDevice(std::shared_ptr<AudioBackend> backend) : _backend(std::move(backend)) {}

AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::Open(const std::string& deviceName) {
  QuietenAudioLibraries();
  if (ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str())) {
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 2, 0};
    if (ALCcontext* context = alcCreateContext(device, attributes)) {
      auto backend = std::make_shared<AudioBackend>();
      backend->device = device;
      backend->context = context;
      backend->kind = AudioDeviceKind::Hardware;
      ALCint frequency = 0;
      alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
      // The device may run at another rate than the default, so its own is taken; if the query
      // yields nothing positive, the backend keeps 48000.
      if (frequency > 0) backend->sampleRate = frequency;
      backend->efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
      return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(backend)));
    }
    // Reached when the device opened but its context could not be created; it is closed before
    // falling back to silence.
    alcCloseDevice(device);
  }
  // A silent loopback device keeps every source behaving as on real hardware
  // (playing, ending, offsets), so game logic that waits for a sound still runs.
  if (!g_toldSilent.exchange(true)) {
    AudioLog(AudioLogLevel::Warning, "No sound device could be opened; the game continues without sound");
  }
  return std::unique_ptr<AudioDevice>(new AudioDevice(CreateLoopbackBackend(48000, AudioDeviceKind::Silent)));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate) {
  auto backend = CreateLoopbackBackend(sampleRate, AudioDeviceKind::Loopback);
  if (!backend->context) throw std::runtime_error("OpenAL loopback rendering (ALC_SOFT_loopback) is unavailable");
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(backend)));
}

AudioDeviceKind AudioDevice::Kind() const noexcept { return _backend->kind; }
int AudioDevice::SampleRate() const noexcept { return _backend->sampleRate; }
bool AudioDevice::HasReverb() const noexcept { return _backend->efx; }

void AudioDevice::Update(double dt) {
  AudioBackend& b = *_backend;
  // Written as a negation so that a NaN dt is turned away along with zero and negative ones.
  if (b.kind != AudioDeviceKind::Silent || !b.device || !(dt > 0)) return;
  // Fractions of a frame carry over to the next call, so short steps don't lose time: at 48000 Hz
  // a dt of 0.0001 adds 4.8 frames, of which 4 are rendered and 0.8 stays. A long hitch is capped
  // at 0.25 s, or 12000 frames, rendered as 4096, 4096 and 3808.
  b.pendingFrames += std::min(dt, kMaxSilentStep) * b.sampleRate;
  b.scratch.resize(static_cast<std::size_t>(kRenderChunkFrames) * 2);
  while (b.pendingFrames >= 1.0) {
    const int frames = static_cast<int>(std::min<double>(b.pendingFrames, kRenderChunkFrames));
    alcRenderSamplesSOFT(b.device, b.scratch.data(), frames);
    b.pendingFrames -= frames;
  }
}

std::vector<float> AudioDevice::Render(int frames) {
  if (_backend->kind != AudioDeviceKind::Loopback) throw std::logic_error("AudioDevice::Render needs a loopback device");
  // A zero or negative count gives an empty result and renders nothing.
  std::vector<float> samples(static_cast<std::size_t>(std::max(frames, 0)) * 2);
  if (frames > 0) alcRenderSamplesSOFT(_backend->device, samples.data(), frames);
  return samples;
}

void AudioDevice::SetChannelVolume(AudioChannel channel, float volume) {
  // NaN would pass through the clamp, so a volume that isn't finite leaves the old one in place.
  if (!std::isfinite(volume)) return;
  // Stored before the loop, so that a source reading its channel's volume while it refreshes gets
  // the new value. The enum values serve as indices into the array.
  _backend->channelVolumes[static_cast<std::size_t>(channel)] = std::clamp(volume, 0.0f, 1.0f);
  for (SoundSource* source : _backend->sources) {
    if (source->Channel() == channel) source->RefreshGain();
  }
}

float AudioDevice::ChannelVolume(AudioChannel channel) const noexcept {
  return _backend->channelVolumes[static_cast<std::size_t>(channel)];
}

ClipLoadResult AudioDevice::LoadClip(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (!sound) return Failure(file.string() + ": " + sf_strerror(nullptr));
  // Closes the file on every way out, including the early failures below and an exception from an
  // allocation.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{sound};
  if (info.channels != 1 && info.channels != 2) {
    return Failure(file.string() + ": only mono and stereo clips are supported");
  }
  if (info.samplerate < 1000 || info.samplerate > 384000) return Failure(file.string() + ": unusable sample rate");
  // Dividing the limit, rather than multiplying the frame count, cannot overflow on a huge count
  // from the file. Stereo clips may thus have up to 33554432 frames, half of what mono may have.
  if (info.frames <= 0 || info.frames > kMaxClipSamples / info.channels) {
    return Failure(file.string() + ": empty or longer than a game clip may be");
  }
  std::vector<short> data(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_short(sound, data.data(), info.frames);
  if (read <= 0) return Failure(file.string() + ": no samples could be decoded");
  // The decoder may deliver fewer frames than the file announced. The rest is cut off, and the
  // clip's length below comes from the frames actually read.
  data.resize(static_cast<std::size_t>(read * info.channels));

  ALuint buffer = 0;
  // Without a context the buffer stays 0, yet the clip is still created with its real length and
  // format.
  if (_backend->MakeCurrent()) {
    // Clears an error left by earlier calls, so the check below sees only those made here.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(short)), info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return Failure(file.string() + ": the audio device refused the samples");
    }
  }
  return ClipLoadResult{std::make_shared<AudioClip>(_backend, buffer, file.stem().string(), info.channels,
                                                    info.samplerate, read),
                        {}};
}

std::shared_ptr<AudioClip> AudioDevice::CreateClip(std::string name, std::span<const float> samples, int channels,
                                                   int sampleRate) {
  // Unlike LoadClip, bad arguments throw. The channel count is tested first, which keeps the
  // modulo from dividing by zero. An empty span passes and gives a clip of zero frames.
  if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.size() % channels != 0) {
    throw std::invalid_argument("AudioDevice::CreateClip: 1 or 2 channels, whole frames, positive rate");
  }
  std::vector<short> data(samples.size());
  std::transform(samples.begin(), samples.end(), data.begin(), [](float s) {
    // Clamping first keeps the result within a short. 0.5 becomes 16383.5 and rounds to 16384; the
    // range is symmetric, from -32767 to 32767.
    return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  ALuint buffer = 0;
  if (_backend->MakeCurrent()) {
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(short)), sampleRate);
  }
  return std::make_shared<AudioClip>(_backend, buffer, std::move(name), channels, sampleRate,
                                     static_cast<std::int64_t>(samples.size() / channels));
}

bool WriteWav(const std::filesystem::path& file, std::span<const float> samples, int channels, int sampleRate) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sound) return false;
  // Counts whole frames, so leftover samples that don't fill one are not written.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  const bool ok = sf_writef_float(sound, samples.data(), frames) == frames;
  sf_close(sound);
  return ok;
}

// Takes over the buffer, which the destructor deletes; 0 stands for a clip without one.
AudioClip::AudioClip(std::shared_ptr<AudioBackend> backend, unsigned buffer, std::string name, int channels,
                     int sampleRate, std::int64_t frames)
    : _backend(std::move(backend)),
      _buffer(buffer),
      _name(std::move(name)),
      _channels(channels),
      _sampleRate(sampleRate),
      _frames(frames) {}

AudioClip::~AudioClip() {
  // Buffer names belong to the device of the current context, so the clip's own is selected first.
  // The shared backend is released only after this body, so its context still exists here.
  if (_buffer != 0 && _backend->MakeCurrent()) alDeleteBuffers(1, &_buffer);
}

}  // namespace Brindlecove::Audio
