// The sound system's calls, over the engine.
#include "sound_system.hpp"

#include "engine.h"
#include "stream.h"
#include "version.h"

namespace sound {

// The engine remains owned by the system, so the pointer is good only while the system lives.
Engine* EngineOf(const FMOD::System* system) { return system != nullptr ? system->m_pEngine.get() : nullptr; }

}  // namespace sound

namespace FMOD {

// The switch has no default, so a value outside the listed codes drops through to the last return.
const char* FMOD_ErrorString(FMOD_RESULT result) {
  switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_FILE_NOTFOUND: return "File not found.";
    case FMOD_ERR_FILE_BAD: return "The file could not be read.";
    case FMOD_ERR_FORMAT: return "The file is not an MP3 stream that can be decoded.";
    case FMOD_ERR_OUTPUT_INIT: return "The audio output could not be started.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
    case FMOD_ERR_INVALID_HANDLE: return "The sound does not belong to this sound system.";
    case FMOD_ERR_UNINITIALIZED: return "The sound system has not been initialised.";
    case FMOD_ERR_INITIALIZED: return "The sound system has already been initialised.";
    case FMOD_ERR_CHANNEL_ALLOC: return "Every channel is in use.";
  }
  return "Unknown error.";
}

// The caller receives ownership of the new object. A null argument is refused before anything is
// allocated.
FMOD_RESULT System_Create(System** system) {
  if (system == nullptr) return FMOD_ERR_INVALID_PARAM;
  *system = new System();
  return FMOD_OK;
}

System::System() : m_pEngine(std::make_unique<sound::Engine>()) {}

// Defined here because destroying the unique_ptr needs the complete Engine type.
System::~System() = default;

// The number is packed: 0x00040700 reads as major 4, minor 7, patch 0.
FMOD_RESULT System::getVersion(unsigned int* version) {
  if (version == nullptr) return FMOD_ERR_INVALID_PARAM;
  *version = sound::LibraryVersion();
  return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency,
                                  FMOD_SPEAKERMODE* controlpanelspeakermode) {
  return m_pEngine->GetDriverCaps(id, caps, minfrequency, maxfrequency, controlpanelspeakermode);
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE speakermode) { return m_pEngine->SetSpeakerMode(speakermode); }

// The extra driver data is ignored; only the channel count and the flags reach the engine.
FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void* /*extradriverdata*/) {
  return m_pEngine->Init(maxchannels, flags);
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                 Sound** sound) {
  return m_pEngine->CreateStream(name_or_data, mode, exinfo, sound);
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel) {
  return m_pEngine->PlaySound(channelid, sound, paused, channel);
}

FMOD_RESULT System::update() { return m_pEngine->Update(); }

// The cast is unchecked, so every Sound this is called on must really be a Stream. SetMode takes
// the decoding lock, so the call can wait for a decode in progress, and it refuses mode bits other
// than FMOD_LOOP_NORMAL.
FMOD_RESULT Sound::setMode(FMOD_MODE mode) { return static_cast<sound::Stream*>(this)->SetMode(mode); }

}  // namespace FMOD
