// The sound system: one looping MP3 stream, decoded while it plays, through
// the machine's audio output.
//
// The calls the demo makes, in the order it makes them:
//
//   FMOD::System* pSystem;
//   FMOD::System_Create(&pSystem);
//   pSystem->getVersion(&version);
//   pSystem->getDriverCaps(0, nullptr, nullptr, nullptr, &speakermode);
//   pSystem->setSpeakerMode(speakermode);
//   pSystem->init(100, FMOD::FMOD_INIT_NORMAL, nullptr);
//   pSystem->createStream("music.mp3", FMOD::FMOD_DEFAULT, nullptr, &pSound);
//   pSound->setMode(FMOD::FMOD_LOOP_NORMAL);
//   pSystem->playSound(FMOD::FMOD_CHANNEL_FREE, pSound, false, &pChannel);
//   pSystem->update();  // once a frame
//
// Output goes through SDL's audio (whichever driver it finds); without any
// usable device the system plays into a silent output that consumes the
// streams in real time. Decoding runs on a thread of its own, so the caller's
// frame rate never reaches the music. The objects live until the process ends
// unless the System is deleted, which stops the output and frees its sounds
// and channels.
#pragma once

#include <memory>

namespace FMOD {
class System;
}  // namespace FMOD

namespace sound {
class Engine;
// The inside of a system, for diagnostics of the stand-in (tests, benchmarks).
Engine* EngineOf(const FMOD::System* system);
}  // namespace sound

namespace FMOD {

// Result of every call. Only FMOD_OK means success.
enum FMOD_RESULT : int {
  FMOD_OK = 0,
  FMOD_ERR_FILE_NOTFOUND,   // no file at the path
  FMOD_ERR_FILE_BAD,        // the file exists but cannot be read
  FMOD_ERR_FORMAT,          // not an MP3 stream, or nothing in it decodes
  FMOD_ERR_OUTPUT_INIT,     // the audio output could not be started
  FMOD_ERR_INVALID_PARAM,   // an argument out of range or a null pointer
  FMOD_ERR_INVALID_HANDLE,  // a sound that does not belong to this system
  FMOD_ERR_UNINITIALIZED,   // the call needs init first
  FMOD_ERR_INITIALIZED,     // the call is only allowed before init
  FMOD_ERR_CHANNEL_ALLOC,   // every channel is busy
};

// The text of a result code; never null.
const char* FMOD_ErrorString(FMOD_RESULT result);

// How the output's speakers are laid out: the value is the channel count.
enum FMOD_SPEAKERMODE : int {
  FMOD_SPEAKERMODE_MONO = 1,
  FMOD_SPEAKERMODE_STEREO = 2,
  FMOD_SPEAKERMODE_QUAD = 4,
  FMOD_SPEAKERMODE_5POINT1 = 6,
  FMOD_SPEAKERMODE_7POINT1 = 8,
};

// What an output driver can do; no capability bits are defined.
typedef unsigned int FMOD_CAPS;

typedef unsigned int FMOD_INITFLAGS;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;

typedef unsigned int FMOD_MODE;
constexpr FMOD_MODE FMOD_DEFAULT = 0;      // play once
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 2;  // loop without end

enum FMOD_CHANNELINDEX : int {
  FMOD_CHANNEL_FREE = -1,  // any free channel
};

// Extra information for opening a sound; none is taken (pass null).
struct FMOD_CREATESOUNDEXINFO;

// A channel that a sound plays on. Belongs to its System.
class Channel {
 protected:
  Channel() = default;
  ~Channel() = default;
};

// An MP3 file opened as a stream. Belongs to its System.
class Sound {
 public:
  // FMOD_DEFAULT plays once, FMOD_LOOP_NORMAL loops; takes effect at once,
  // also while the sound plays.
  FMOD_RESULT setMode(FMOD_MODE mode);

 protected:
  Sound() = default;
  ~Sound() = default;
};

class System {
 public:
  // Stops the output and frees the system's sounds and channels.
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // Our own version number: the major version in the upper 16 bits, then the
  // minor version and the patch level in 8 bits each.
  FMOD_RESULT getVersion(unsigned int* version);
  // Output driver 0, the one SDL picks, is the only driver. Every out-pointer
  // may be null. The capabilities come back as 0, the frequency range as the
  // output's rate, the speaker mode as the device's channel layout (stereo
  // when the device does not tell).
  FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency,
                            FMOD_SPEAKERMODE* controlpanelspeakermode);
  // Before init only.
  FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakermode);
  // Opens the output and starts the decoding thread; maxchannels (1 to 4096)
  // bounds the sounds that play at once. extradriverdata is not used.
  FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
  // Opens an MP3 file as a stream: checks it and decodes its first fraction of
  // a second, the rest while it plays. exinfo must be null.
  FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
  // Plays the sound from its start on a free channel (FMOD_CHANNEL_FREE is the
  // only index taken). A stream plays on one channel at a time: playing it
  // again stops the channel it had. channel may be null.
  FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
  // The periodic call; costs next to nothing, the work runs on threads.
  FMOD_RESULT update();

 private:
  friend FMOD_RESULT System_Create(System** system);
  friend sound::Engine* sound::EngineOf(const System* system);
  System();

  std::unique_ptr<sound::Engine> m_pEngine;
};

// Creates a sound system, not yet initialised.
FMOD_RESULT System_Create(System** system);

}  // namespace FMOD
