/*
 * Carries music from MP3 files to the audio output. Init starts the decoding thread and the
 * output, CreateStream opens a file and fills its ring, and PlaySound puts a voice for the stream
 * into a slot. From then on the decoding thread refills the ring while the output's callback pulls
 * from it, sums the slots and clears those that have ended. The slots are shared under the
 * output's lock, the list of streams to decode under m_decodeMutex; PlaySound takes the two in
 * turn, not nested.
 */
#include "engine.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace sound {

namespace {

// Frames mixed in one go.
constexpr size_t MIX_FRAMES = 1024;
// How far the decoder runs ahead of the output: half a second.
constexpr size_t RING_FRAMES = Engine::RATE / 2;
// How often the decoder looks at the rings: well within the time a ring lasts.
constexpr std::chrono::milliseconds DECODE_PERIOD(10);
// Even 4096 full-scale 16-bit samples sum to no more than 2^27, which fits the 32-bit mix.
constexpr int MAX_CHANNELS = 4096;

bool IsSpeakerMode(int nMode) {
  switch (nMode) {
    case FMOD::FMOD_SPEAKERMODE_MONO:
    case FMOD::FMOD_SPEAKERMODE_STEREO:
    case FMOD::FMOD_SPEAKERMODE_QUAD:
    case FMOD::FMOD_SPEAKERMODE_5POINT1:
    case FMOD::FMOD_SPEAKERMODE_7POINT1: return true;
    default: return false;
  }
}

}  // namespace

Engine::Engine() = default;

Engine::~Engine() {
  // The output goes first, since its callback reads the slots, voices and streams. The decoder
  // must be joined before the members go: destroying a joinable std::thread ends the process.
  m_pOutput.reset();  // no more mixing
  StopDecoder();
}

// Created on first use and then kept, so GetDriverCaps and Init work with the same object.
const SdlAudio& Engine::Audio() {
  if (!m_pAudio) m_pAudio = std::make_unique<SdlAudio>();
  return *m_pAudio;
}

FMOD::FMOD_RESULT Engine::GetDriverCaps(int id, FMOD::FMOD_CAPS* caps, int* minfrequency, int* maxfrequency,
                                        FMOD::FMOD_SPEAKERMODE* speakermode) {
  if (id != 0) return FMOD::FMOD_ERR_INVALID_PARAM;
  if (caps != nullptr) *caps = 0;
  if (minfrequency != nullptr) *minfrequency = RATE;
  if (maxfrequency != nullptr) *maxfrequency = RATE;
  if (speakermode != nullptr) {
    // The device is asked only when the caller wants the mode. A count that is no mode, such as 3,
    // is reported as stereo.
    const int nChannels = Audio().DefaultChannels();
    *speakermode = IsSpeakerMode(nChannels) ? (FMOD::FMOD_SPEAKERMODE)nChannels : FMOD::FMOD_SPEAKERMODE_STEREO;
  }
  return FMOD::FMOD_OK;
}

FMOD::FMOD_RESULT Engine::SetSpeakerMode(FMOD::FMOD_SPEAKERMODE speakermode) {
  if (m_bInitialised) return FMOD::FMOD_ERR_INITIALIZED;
  if (!IsSpeakerMode(speakermode)) return FMOD::FMOD_ERR_INVALID_PARAM;
  m_eSpeakerMode = speakermode;
  return FMOD::FMOD_OK;
}

FMOD::FMOD_RESULT Engine::Init(int maxchannels, FMOD::FMOD_INITFLAGS flags) {
  if (m_bInitialised) return FMOD::FMOD_ERR_INITIALIZED;
  if (maxchannels < 1 || maxchannels > MAX_CHANNELS || flags != FMOD::FMOD_INIT_NORMAL)
    return FMOD::FMOD_ERR_INVALID_PARAM;
  // The mix is mono or stereo; SDL spreads stereo over the device's speakers.
  m_nChannels = m_eSpeakerMode == FMOD::FMOD_SPEAKERMODE_MONO ? 1 : 2;
  // The slot count stays fixed from here on and is the limit on sounds playing at once. These
  // buffers are sized before either thread starts.
  m_vSlots.assign((size_t)maxchannels, nullptr);
  m_vMix.assign(MIX_FRAMES * (size_t)m_nChannels, 0);
  m_vPull.assign(MIX_FRAMES * (size_t)m_nChannels, 0);
  try {
    // A failed earlier Init leaves this flag true, and the new thread would end at once. No
    // decoder runs yet, so no lock is needed.
    m_bStopDecoder = false;
    m_decoder = std::thread(&Engine::RunDecoder, this);
  } catch (const std::system_error&) {
    return FMOD::FMOD_ERR_OUTPUT_INIT;
  }
  m_pOutput = OpenOutput(&Audio(), RATE, m_nChannels, &Engine::MixInto, this);
  if (!m_pOutput->Start()) {
    // Same order as in the destructor. m_bInitialised is still false, so Init may be called again.
    m_pOutput.reset();
    StopDecoder();
    return FMOD::FMOD_ERR_OUTPUT_INIT;
  }
  m_bInitialised = true;
  return FMOD::FMOD_OK;
}

FMOD::FMOD_RESULT Engine::CreateStream(const char* szPath, FMOD::FMOD_MODE mode, FMOD::FMOD_CREATESOUNDEXINFO* exinfo,
                                       FMOD::Sound** sound) {
  if (sound != nullptr) *sound = nullptr;
  if (!m_bInitialised) return FMOD::FMOD_ERR_UNINITIALIZED;
  if (szPath == nullptr || sound == nullptr || exinfo != nullptr) return FMOD::FMOD_ERR_INVALID_PARAM;
  auto pDecoder = std::make_unique<Mp3Decoder>(RATE, m_nChannels);
  const FMOD::FMOD_RESULT result = pDecoder->Open(szPath);
  if (result != FMOD::FMOD_OK) return result;
  // The ring takes 22050 frames, which is 44100 samples in stereo.
  auto pStream = std::make_unique<Stream>(std::move(pDecoder), RING_FRAMES * (size_t)m_nChannels, m_decodeMutex);
  const FMOD::FMOD_RESULT modeResult = pStream->SetMode(mode);
  if (modeResult != FMOD::FMOD_OK) return modeResult;
  {
    std::lock_guard<std::mutex> lock(m_decodeMutex);
    pStream->Fill();
  }
  // Frame headers alone do not make a stream: some samples must decode.
  if (pStream->Finished() && pStream->Available() == 0) return FMOD::FMOD_ERR_FORMAT;
  *sound = pStream.get();
  // The engine keeps the stream until it is destroyed. Growing the vector moves only the pointers,
  // so the handle given out stays valid. The decoding thread does not fill the stream until
  // PlaySound lists it.
  m_vStreams.push_back(std::move(pStream));
  return FMOD::FMOD_OK;
}

// Works in three steps: takes the stream off its slot and reserves a voice, rewinds the stream,
// then puts the voice into the slot. During the rewind no slot refers to the stream, so Mix cannot
// pull from it.
FMOD::FMOD_RESULT Engine::PlaySound(FMOD::FMOD_CHANNELINDEX channelid, FMOD::Sound* sound, bool paused,
                                    FMOD::Channel** channel) {
  if (channel != nullptr) *channel = nullptr;
  if (!m_bInitialised) return FMOD::FMOD_ERR_UNINITIALIZED;
  if (channelid != FMOD::FMOD_CHANNEL_FREE || sound == nullptr) return FMOD::FMOD_ERR_INVALID_PARAM;
  // Only pointers compared: a foreign handle is never followed.
  Stream* pStream = nullptr;
  for (const auto& p : m_vStreams)
    if (static_cast<FMOD::Sound*>(p.get()) == sound) pStream = p.get();
  if (pStream == nullptr) return FMOD::FMOD_ERR_INVALID_HANDLE;

  // Off the channel it has; a free slot and a voice that plays nothing.
  Voice* pVoice = nullptr;
  size_t nSlot = m_vSlots.size();
  m_pOutput->Lock();
  // Done before the search for a free slot, so that with a single channel a sound can still be
  // played again.
  for (Voice*& pSlot : m_vSlots) {
    if (pSlot != nullptr && pSlot->m_pStream == pStream) {
      pSlot->m_bPlaying = false;
      pSlot = nullptr;
    }
  }
  // nSlot equal to the size means that none was found; otherwise the first free slot wins.
  for (size_t i = 0; i < m_vSlots.size() && nSlot == m_vSlots.size(); ++i)
    if (m_vSlots[i] == nullptr) nSlot = i;
  for (const auto& p : m_vVoices)
    if (pVoice == nullptr && !p->m_bPlaying) pVoice = p.get();
  // Reserved only if there is a slot too; otherwise a refused call would leave the voice marked as
  // playing for good.
  if (pVoice != nullptr && nSlot < m_vSlots.size()) pVoice->m_bPlaying = true;  // taken
  m_pOutput->Unlock();
  if (nSlot == m_vSlots.size()) return FMOD::FMOD_ERR_CHANNEL_ALLOC;
  if (pVoice == nullptr) {
    // Needs no output lock, because Mix reaches voices only through m_vSlots.
    m_vVoices.push_back(std::make_unique<Voice>());
    pVoice = m_vVoices.back().get();
    pVoice->m_bPlaying = true;  // not yet seen by the output
  }

  {
    std::lock_guard<std::mutex> lock(m_decodeMutex);
    pStream->Restart();
    // Listed once, however often it is played, so that a pass does not fill it twice.
    if (std::find(m_vDecoding.begin(), m_vDecoding.end(), pStream) == m_vDecoding.end()) m_vDecoding.push_back(pStream);
  }

  m_pOutput->Lock();
  pVoice->m_pStream = pStream;
  pVoice->m_bPaused = paused;
  // The slot is still free: Mix only empties slots, and this is the only place that fills one.
  m_vSlots[nSlot] = pVoice;
  m_pOutput->Unlock();
  if (channel != nullptr) *channel = pVoice;
  return FMOD::FMOD_OK;
}

FMOD::FMOD_RESULT Engine::Update() { return m_bInitialised ? FMOD::FMOD_OK : FMOD::FMOD_ERR_UNINITIALIZED; }

std::string Engine::OutputName() const { return m_pOutput ? m_pOutput->Name() : std::string(); }

int Engine::OutputChannels() const { return m_pOutput ? m_pOutput->Channels() : 0; }

void Engine::MixInto(void* pEngine, int16_t* pSamples, size_t nFrames) {
  static_cast<Engine*>(pEngine)->Mix(pSamples, nFrames);
}

// Works in blocks that fit the buffers: 2500 frames are mixed as 1024, 1024 and 452.
void Engine::Mix(int16_t* pSamples, size_t nFrames) {
  const size_t nChannels = (size_t)m_nChannels;
  m_nFramesMixed.fetch_add((long long)nFrames, std::memory_order_relaxed);
  while (nFrames > 0) {
    const size_t nBlock = std::min(nFrames, MIX_FRAMES);
    const size_t nSamples = nBlock * nChannels;
    std::fill(m_vMix.begin(), m_vMix.begin() + (ptrdiff_t)nSamples, 0);
    for (Voice*& pSlot : m_vSlots) {
      // Nothing is pulled for a paused voice, so it resumes where it stopped.
      if (pSlot == nullptr || pSlot->m_bPaused) continue;
      Stream* pStream = pSlot->m_pStream;
      // Asked before taking: once finished, the ring holds all there is.
      const bool bFinished = pStream->Finished();
      const size_t nGot = pStream->Pull(m_vPull.data(), nSamples);
      for (size_t i = 0; i < nGot; ++i) m_vMix[i] += m_vPull[i];
      // With 500 of 2048 samples, the other 1548 add nothing to the mix. A stream that ends
      // exactly on a block's edge frees its slot in the next block, where it yields 0.
      if (nGot < nSamples) {
        if (bFinished) {
          pSlot->m_bPlaying = false;
          pSlot = nullptr;
        } else {
          m_nUnderruns.fetch_add(1, std::memory_order_relaxed);
        }
      }
    }
    // 30000 + 10000 becomes 32767 instead of wrapping to a negative sample.
    for (size_t i = 0; i < nSamples; ++i) pSamples[i] = (int16_t)std::clamp(m_vMix[i], -32768, 32767);
    pSamples += nSamples;
    nFrames -= nBlock;
  }
}

void Engine::RunDecoder() {
  std::unique_lock<std::mutex> lock(m_decodeMutex);
  while (!m_bStopDecoder) {
    for (Stream* pStream : m_vDecoding) pStream->Fill();
    // The wait gives up the lock, which lets PlaySound and CreateStream in between passes.
    m_decodeWake.wait_for(lock, DECODE_PERIOD, [this] { return m_bStopDecoder; });
  }
}

void Engine::StopDecoder() {
  {
    std::lock_guard<std::mutex> lock(m_decodeMutex);
    // Set under the lock, so that the decoder cannot miss the wake-up between testing the flag and
    // going to sleep.
    m_bStopDecoder = true;
  }
  m_decodeWake.notify_all();
  // Without a running thread there is nothing to join, as when Init was never called.
  if (m_decoder.joinable()) m_decoder.join();
}

}  // namespace sound
