/*
 * Implements the FMOD Ex calls on SDL audio around one Mixer that the System owns and that every
 * sound, group and channel points back to. init opens an SDL device whose callback mixes float
 * frames, or leaves mixing to mixOutput for the no-sound output, and starts a loader thread for
 * non-blocking sounds. Mixer::lock guards the voices, sounds, groups and load queue shared by the
 * caller, the audio callback and the loader, while decoding and opening decoders run outside it.
 * init must precede createSound and playSound, and release stops both threads before freeing any
 * sound.
 */
#include "compat/fmodex/FmodEx.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "compat/fmodex/Mixer.h"

using FMOD::detail::ChannelHandle;
using FMOD::detail::GroupData;
using FMOD::detail::Mixer;
using FMOD::detail::SharedSamples;
using FMOD::detail::SoundData;
using FMOD::detail::Voice;

const char* FMOD_ErrorString(FMOD_RESULT result) {
  switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_FILE_BAD: return "The sound file's data could not be decoded.";
    case FMOD_ERR_FILE_NOTFOUND: return "The sound file could not be opened.";
    case FMOD_ERR_FORMAT: return "The sound file is of a kind that cannot be read here.";
    case FMOD_ERR_INVALID_HANDLE: return "The channel has ended or plays another sound now.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed.";
    case FMOD_ERR_MEMORY: return "The sound is too long to be decoded into memory.";
    case FMOD_ERR_NOTREADY: return "The sound is still being loaded.";
    case FMOD_ERR_OUTPUT_CREATEBUFFER: return "The output could not be set up for this format.";
    case FMOD_ERR_OUTPUT_INIT: return "The audio device could not be opened.";
    case FMOD_ERR_SUBSOUNDS: return "The sound holds several sounds; play one of them.";
    case FMOD_ERR_UNINITIALIZED: return "The sound system has not been started.";
  }
  // Returned for any value the cases above do not name.
  return "Unknown error.";
}

namespace {

void MixCallback(void* userData, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(userData);
  auto* out = reinterpret_cast<float*>(stream);
  // SDL sizes the buffer in bytes: with two float output channels, 8192 bytes are 1024 frames.
  const unsigned frames = static_cast<unsigned>(bytes) / (sizeof(float) * FMOD_OUTPUT_CHANNELS);
  // Cleared before taking the lock, so the buffer starts from silence rather than whatever SDL
  // left in it.
  std::fill(out, out + frames * FMOD_OUTPUT_CHANNELS, 0.0f);
  std::lock_guard<std::mutex> guard(mixer->lock);
  mixer->Mix(out, frames);
}

// Decodes queued non-blocking sounds, one at a time, until told to stop.
void LoaderMain(Mixer* mixer) {
  // The lock is held while waiting and while touching the queue. stopLoader is checked first, so
  // sounds still queued at shutdown are never decoded.
  std::unique_lock<std::mutex> guard(mixer->lock);
  for (;;) {
    mixer->work.wait(guard, [mixer] { return mixer->stopLoader || !mixer->loadQueue.empty(); });
    if (mixer->stopLoader) return;
    SoundData* sound = mixer->loadQueue.front();
    mixer->loadQueue.pop_front();
    // The request is copied under the lock, which is then dropped, so decoding a long file never
    // holds up the mixing callback or API calls.
    const std::string path = sound->path;
    const std::uint64_t offset = sound->offset;
    const std::uint64_t length = sound->length;
    const bool stream = sound->stream;
    guard.unlock();
    int channels = 0;
    int rate = 0;
    std::uint64_t frames = 0;
    SharedSamples samples;
    const FMOD_RESULT result = FMOD::detail::LoadSoundData(path, offset, length, stream, mixer->sampleCache,
                                                           &channels, &rate, &frames, &samples);
    // Results are stored under the lock. The SoundData stays alive meanwhile because
    // Sound::release waits on `loaded` while its state is still loading.
    guard.lock();
    sound->error = result;
    if (result == FMOD_OK) {
      sound->channels = channels;
      sound->rate = rate;
      sound->frames = frames;
      sound->samples = std::move(samples);
      sound->state = FMOD_OPENSTATE_READY;
    } else {
      sound->state = FMOD_OPENSTATE_ERROR;
    }
    // Wakes any Sound::release waiting for this sound to leave the loading state.
    mixer->loaded.notify_all();
  }
}

// NaN or infinite volumes become 0 (silence) so they never reach the mix.
float FiniteVolume(float volume) { return std::isfinite(volume) ? volume : 0.0f; }

}  // namespace

// The System is freed by its own release(), not by the caller.
FMOD_RESULT FMOD_System_Create(FMOD::System** system) {
  if (!system) return FMOD_ERR_INVALID_PARAM;
  *system = new FMOD::System;
  return FMOD_OK;
}

namespace FMOD {

System::System() : m_mixer(new Mixer) {}

System::~System() { delete m_mixer; }

FMOD_RESULT System::getVersion(unsigned int* version) {
  if (!version) return FMOD_ERR_INVALID_PARAM;
  *version = FMOD_VERSION;
  return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  *count = 0;
  // Without SDL audio the answer is 0 drivers, still with FMOD_OK.
  if (!m_mixer->sdlAudioStarted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return FMOD_OK;
    // Remembered so that init does not start the subsystem again and release quits it once.
    m_mixer->sdlAudioStarted = true;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  // SDL's "dummy" driver plays nothing: that is no sound driver.
  if (!driver || std::strcmp(driver, "dummy") == 0) return FMOD_OK;
  // Some drivers cannot list their devices (-1); the default device is there.
  const int devices = SDL_GetNumAudioDevices(0);
  *count = devices < 0 ? 1 : devices;
  // A driver that lists no devices still has its default device, counted as one.
  if (*count == 0) *count = 1;
  return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output) {
  // The output type is fixed once init has run.
  if (m_mixer->initialised) return FMOD_ERR_INVALID_PARAM;
  m_mixer->output = output;
  return FMOD_OK;
}

FMOD_RESULT System::init(int maxChannels, FMOD_INITFLAGS, void*) {
  Mixer& mixer = *m_mixer;
  if (mixer.initialised) return FMOD_ERR_INVALID_PARAM;
  // maxChannels outside 1..kMaxVoices is clamped, so 0 gives one voice.
  mixer.maxVoices = std::clamp(maxChannels, 1, detail::kMaxVoices);
  // Only autodetect opens an SDL device; every other output type opens none, and the no-sound
  // output is mixed through mixOutput.
  if (mixer.output == FMOD_OUTPUTTYPE_AUTODETECT) {
    if (!mixer.sdlAudioStarted) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return FMOD_ERR_OUTPUT_INIT;
      mixer.sdlAudioStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = FMOD_OUTPUT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = FMOD_OUTPUT_CHANNELS;
    want.samples = 1024;
    want.callback = MixCallback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device really takes.
    mixer.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (mixer.device == 0) return FMOD_ERR_OUTPUT_INIT;
  }
  // SDL opens the device paused; it is unpaused only after the loader runs and initialised is set,
  // so the callback never meets a half-started mixer.
  mixer.loader = std::thread(LoaderMain, &mixer);
  mixer.initialised = true;
  if (mixer.device != 0) SDL_PauseAudioDevice(mixer.device, 0);
  return FMOD_OK;
}

FMOD_RESULT System::update() {
  // Nothing to pump here: mixing runs in SDL's callback or in mixOutput.
  return m_mixer->initialised ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::release() {
  Mixer& mixer = *m_mixer;
  // The order matters: the device closes first so no callback mixes while voices are reset, then
  // the loader is joined so none decodes into a sound about to be freed, and only then are
  // decoders and sounds released.
  if (mixer.device != 0) {
    // Waits for the mixing callback to finish.
    SDL_CloseAudioDevice(mixer.device);
    mixer.device = 0;
  }
  if (mixer.loader.joinable()) {
    {
      std::lock_guard<std::mutex> guard(mixer.lock);
      mixer.stopLoader = true;
    }
    mixer.work.notify_all();
    mixer.loader.join();
  }
  for (Voice& voice : mixer.voices) voice.Reset();
  for (SoundData* sound : mixer.sounds) delete sound;
  mixer.sounds.clear();
  if (mixer.sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The System, its Mixer and the groups that mixer holds are gone after this; no handle from them
  // may be used again.
  delete this;
  return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::mutex> guard(m_mixer->lock);
  auto created = std::make_unique<GroupData>();
  created->mixer = m_mixer;
  // A null name is stored as empty. Each group starts directly under the master and is owned by
  // mixer.groups.
  created->name = name ? name : "";
  created->parent = m_mixer->master.get();
  *group = created.get();
  m_mixer->groups.push_back(std::move(created));
  return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  *group = m_mixer->master.get();
  return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                Sound** sound) {
  if (!name || !sound) return FMOD_ERR_INVALID_PARAM;
  *sound = nullptr;
  Mixer& mixer = *m_mixer;
  if (!mixer.initialised) return FMOD_ERR_UNINITIALIZED;
  auto data = std::make_unique<SoundData>();
  data->mixer = &mixer;
  data->path = name;
  if (exinfo) {
    // fileoffset and length are passed on as the range of the file to decode.
    data->offset = exinfo->fileoffset;
    data->length = exinfo->length;
  }
  data->stream = (mode & FMOD_CREATESTREAM) != 0;
  data->loop = (mode & FMOD_LOOP_NORMAL) != 0;
  // Non-blocking: the sound comes back at once in the loading state, owned by mixer.sounds. The
  // loader fills it in later, and getOpenState tells when.
  if (mode & FMOD_NONBLOCKING) {
    std::lock_guard<std::mutex> guard(mixer.lock);
    data->state = FMOD_OPENSTATE_LOADING;
    mixer.loadQueue.push_back(data.get());
    mixer.sounds.push_back(data.get());
    *sound = data.release();
    mixer.work.notify_one();
    return FMOD_OK;
  }
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;
  detail::SharedSamples samples;
  // Blocking: decoded on the caller's thread without the lock. On failure the unique_ptr frees the
  // SoundData and *sound stays null.
  const FMOD_RESULT result = detail::LoadSoundData(data->path, data->offset, data->length, data->stream,
                                                   mixer.sampleCache, &channels, &rate, &frames, &samples);
  if (result != FMOD_OK) return result;
  std::lock_guard<std::mutex> guard(mixer.lock);
  data->channels = channels;
  data->rate = rate;
  data->frames = frames;
  data->samples = std::move(samples);
  data->state = FMOD_OPENSTATE_READY;
  mixer.sounds.push_back(data.get());
  *sound = data.release();
  return FMOD_OK;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX, Sound* sound, bool paused, Channel** channel) {
  if (!sound) return FMOD_ERR_INVALID_PARAM;
  if (channel) *channel = nullptr;
  Mixer& mixer = *m_mixer;
  if (!mixer.initialised) return FMOD_ERR_UNINITIALIZED;
  auto* data = static_cast<SoundData*>(sound);
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  {
    std::lock_guard<std::mutex> guard(mixer.lock);
    // A sound still loading cannot start yet, and one whose load failed reports that load's error.
    if (data->state == FMOD_OPENSTATE_LOADING) return FMOD_ERR_NOTREADY;
    if (data->state == FMOD_OPENSTATE_ERROR) return data->error;
    path = data->path;
    offset = data->offset;
    length = data->length;
  }
  // A stream gets a decoder of its own for this start, opened without the
  // lock so that the mixing thread never waits on the file.
  std::unique_ptr<detail::AudioDecoder> decoder;
  if (data->stream) {
    FMOD_RESULT result = FMOD_OK;
    decoder = detail::OpenAudioDecoder(path, offset, length, &result);
    if (!decoder) return result;
  }
  std::lock_guard<std::mutex> guard(mixer.lock);
  // The voice index from TakeVoice is reset and reused, and each start gets a new serial number.
  const int index = mixer.TakeVoice();
  Voice& voice = mixer.voices[index];
  voice.Reset();
  voice.active = true;
  voice.serial = ++mixer.serial;
  voice.sound = data;
  voice.group = mixer.master.get();
  voice.paused = paused;
  // Playback starts at the sound's own rate; setFrequency changes it per voice.
  voice.frequency = data->rate;
  voice.decoder = std::move(decoder);
  if (!detail::FetchFrame(voice, voice.previous) || !detail::FetchFrame(voice, voice.next)) {
    // A sound of one frame (or none) still starts and ends at once.
    voice.next[0] = voice.next[1] = 0.0f;
  }
  if (channel) *channel = mixer.HandleFor(index);
  return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::mutex> guard(m_mixer->lock);
  *count = 0;
  // Counts every active voice, paused ones included.
  for (const Voice& voice : m_mixer->voices) *count += voice.active ? 1 : 0;
  return FMOD_OK;
}

FMOD_RESULT System::mixOutput(float* out, unsigned int frames) {
  if (!out) return FMOD_ERR_INVALID_PARAM;
  if (!m_mixer->initialised) return FMOD_ERR_UNINITIALIZED;
  // Only the no-sound output is mixed on demand; with an SDL device the callback mixes, so this
  // call is refused.
  if (m_mixer->output != FMOD_OUTPUTTYPE_NOSOUND) return FMOD_ERR_INVALID_PARAM;
  // out must hold frames * FMOD_OUTPUT_CHANNELS floats.
  std::fill(out, out + static_cast<std::size_t>(frames) * FMOD_OUTPUT_CHANNELS, 0.0f);
  std::lock_guard<std::mutex> guard(m_mixer->lock);
  m_mixer->Mix(out, frames);
  return FMOD_OK;
}

// ---------------------------------------------------------------- groups

FMOD_RESULT ChannelGroup::setVolume(float volume) {
  auto* group = static_cast<GroupData*>(this);
  std::lock_guard<std::mutex> guard(group->mixer->lock);
  group->volume = FiniteVolume(volume);
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  auto* group = static_cast<GroupData*>(this);
  std::lock_guard<std::mutex> guard(group->mixer->lock);
  *volume = group->volume;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setPaused(bool paused) {
  auto* group = static_cast<GroupData*>(this);
  std::lock_guard<std::mutex> guard(group->mixer->lock);
  group->paused = paused;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPaused(bool* paused) {
  if (!paused) return FMOD_ERR_INVALID_PARAM;
  auto* group = static_cast<GroupData*>(this);
  std::lock_guard<std::mutex> guard(group->mixer->lock);
  *paused = group->paused;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::stop() {
  auto* group = static_cast<GroupData*>(this);
  Mixer& mixer = *group->mixer;
  std::lock_guard<std::mutex> guard(mixer.lock);
  // Each active voice is checked against this group with IsBelow and stopped through StopVoice,
  // all under the lock.
  for (Voice& voice : mixer.voices)
    if (voice.active && mixer.IsBelow(voice.group, group)) mixer.StopVoice(voice);
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* child) {
  if (!child || child == this) return FMOD_ERR_INVALID_PARAM;
  auto* group = static_cast<GroupData*>(this);
  auto* below = static_cast<GroupData*>(child);
  std::lock_guard<std::mutex> guard(group->mixer->lock);
  // The master stays the root, and no group goes below itself.
  if (below == group->mixer->master.get() || group->mixer->IsBelow(group, below))
    return FMOD_ERR_INVALID_PARAM;
  // With master above A above B, B->addGroup(A) is refused because it would put A below itself.
  below->parent = group;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int length) {
  if (!name || length <= 0) return FMOD_ERR_INVALID_PARAM;
  auto* group = static_cast<GroupData*>(this);
  // Copies at most length - 1 bytes and always ends with a NUL: "music" into 4 bytes gives "mus".
  const std::size_t n = std::min<std::size_t>(group->name.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(name, group->name.data(), n);
  name[n] = '\0';
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::release() {
  auto* group = static_cast<GroupData*>(this);
  Mixer& mixer = *group->mixer;
  // The master can never be released.
  if (group == mixer.master.get()) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::mutex> guard(mixer.lock);
  // Its voices and groups move up to its parent.
  for (Voice& voice : mixer.voices)
    if (voice.group == group) voice.group = group->parent;
  for (auto& other : mixer.groups)
    if (other->parent == group) other->parent = group->parent;
  // The GroupData is freed here, so this pointer must not be used after release returns.
  std::erase_if(mixer.groups, [group](const auto& g) { return g.get() == group; });
  return FMOD_OK;
}

// ---------------------------------------------------------------- channels

namespace {
template <class Fn>
FMOD_RESULT WithVoice(Channel* channel, Fn&& fn) {
  // The mixer is read from the handle before locking. Resolve then gives the voice the handle
  // still names, or null, which becomes FMOD_ERR_INVALID_HANDLE; fn runs under the lock.
  Mixer& mixer = *static_cast<ChannelHandle*>(channel)->mixer;
  std::lock_guard<std::mutex> guard(mixer.lock);
  Voice* voice = mixer.Resolve(channel);
  if (!voice) return FMOD_ERR_INVALID_HANDLE;
  return fn(mixer, *voice);
}
}  // namespace

FMOD_RESULT Channel::setVolume(float volume) {
  return WithVoice(this, [volume](Mixer&, Voice& voice) {
    voice.volume = FiniteVolume(volume);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getVolume(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  return WithVoice(this, [volume](Mixer&, Voice& voice) {
    *volume = voice.volume;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group) {
  return WithVoice(this, [group](Mixer& mixer, Voice& voice) {
    // A null group puts the voice back under the master.
    voice.group = group ? static_cast<GroupData*>(group) : mixer.master.get();
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setPaused(bool paused) {
  return WithVoice(this, [paused](Mixer&, Voice& voice) {
    voice.paused = paused;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getPaused(bool* paused) {
  if (!paused) return FMOD_ERR_INVALID_PARAM;
  return WithVoice(this, [paused](Mixer&, Voice& voice) {
    *paused = voice.paused;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setFrequency(float frequency) {
  // Non-finite frequencies are refused, and negative ones are clamped to 0.
  if (!std::isfinite(frequency)) return FMOD_ERR_INVALID_PARAM;
  return WithVoice(this, [frequency](Mixer&, Voice& voice) {
    voice.frequency = std::max(0.0f, frequency);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getFrequency(float* frequency) {
  if (!frequency) return FMOD_ERR_INVALID_PARAM;
  return WithVoice(this, [frequency](Mixer&, Voice& voice) {
    *frequency = static_cast<float>(voice.frequency);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::isPlaying(bool* playing) {
  if (!playing) return FMOD_ERR_INVALID_PARAM;
  *playing = false;
  return WithVoice(this, [playing](Mixer&, Voice&) {
    *playing = true;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::stop() {
  return WithVoice(this, [](Mixer& mixer, Voice& voice) {
    mixer.StopVoice(voice);
    return FMOD_OK;
  });
}

// ---------------------------------------------------------------- sounds

FMOD_RESULT Sound::getSubSound(int, Sound** subsound) {
  if (subsound) *subsound = nullptr;
  // No file this layer reads holds subsounds.
  return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority) {
  auto* data = static_cast<SoundData*>(this);
  std::lock_guard<std::mutex> guard(data->mixer->lock);
  if (data->state == FMOD_OPENSTATE_LOADING) return FMOD_ERR_NOTREADY;
  // Only the frequency comes from the sound, its decoded rate; volume, pan and priority are fixed
  // defaults.
  if (frequency) *frequency = static_cast<float>(data->rate);
  if (volume) *volume = 1.0f;
  if (pan) *pan = 0.0f;
  if (priority) *priority = 128;
  return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* state) {
  if (!state) return FMOD_ERR_INVALID_PARAM;
  auto* data = static_cast<SoundData*>(this);
  std::lock_guard<std::mutex> guard(data->mixer->lock);
  *state = data->state;
  return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* frames) {
  if (!frames) return FMOD_ERR_INVALID_PARAM;
  auto* data = static_cast<SoundData*>(this);
  std::lock_guard<std::mutex> guard(data->mixer->lock);
  if (data->state == FMOD_OPENSTATE_LOADING) return FMOD_ERR_NOTREADY;
  *frames = static_cast<unsigned int>(std::min<std::uint64_t>(data->frames, 0xFFFFFFFFu));
  return FMOD_OK;
}

FMOD_RESULT Sound::release() {
  auto* data = static_cast<SoundData*>(this);
  Mixer& mixer = *data->mixer;
  std::unique_lock<std::mutex> guard(mixer.lock);
  // A sound still waiting in the queue leaves it; one being decoded is
  // waited for.
  if (std::erase(mixer.loadQueue, data) > 0) data->state = FMOD_OPENSTATE_ERROR;
  // A sound just taken off the queue was marked as an error, so this wait ends at once; one being
  // decoded is waited for until the loader stores its result.
  mixer.loaded.wait(guard, [data] { return data->state != FMOD_OPENSTATE_LOADING; });
  for (Voice& voice : mixer.voices)
    if (voice.active && voice.sound == data) mixer.StopVoice(voice);
  // Voices playing it were stopped first so none refers to the freed data, and the delete happens
  // after the lock is released.
  std::erase(mixer.sounds, data);
  guard.unlock();
  delete data;
  return FMOD_OK;
}

}  // namespace FMOD
