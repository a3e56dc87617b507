// The sound system: MP3 streams played through SDL's audio, captured with
// SDL's disk driver and compared with the file decoded straight through
// libmpg123; the silent output without a device; the result codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "engine.h"
#include "sound_capture.h"
#include "sound_system.hpp"

using namespace FMOD;

namespace {

// Defined ahead of kStereo and kMono because both are built from it, and globals of one file are
// initialised in the order they are written.
const std::string kFixtures = std::string(HALVORIN_SOURCE_DIR) + "/tests/fixtures/sound/";
const std::string kStereo = kFixtures + "loop_stereo.mp3";  // 1 s, 44.1 kHz stereo
const std::string kMono = kFixtures + "loop_mono_32k.mp3";  // 1 s, 32 kHz mono
constexpr size_t kRate = 44100;

// Ties the System's life to a scope, so it is deleted even when an ASSERT leaves a test early.
// Calling reset() on the pointer ends it sooner, before a capture is read back.
struct SystemDeleter {
  void operator()(System* p) const { delete p; }
};
using SystemPtr = std::unique_ptr<System, SystemDeleter>;

// A sound system through the calls of the demo's start-up, on the audio
// driver given ("disk" writes to the capture file).
SystemPtr StartSystem(const char* szDriver, const std::string& capture = "/dev/null") {
  // Both variables must be set before init, since SDL reads them when it opens its audio. The
  // final 1 overwrites what an earlier test or the shell has left there.
  setenv("SDL_AUDIODRIVER", szDriver, 1);
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  System* p = nullptr;
  EXPECT_EQ(System_Create(&p), FMOD_OK);
  SystemPtr system(p);
  // getDriverCaps fills this in and setSpeakerMode hands it back. The mode has to be set before
  // init, because an initialised system answers FMOD_ERR_INITIALIZED.
  FMOD_SPEAKERMODE speakermode;
  EXPECT_EQ(system->getDriverCaps(0, nullptr, nullptr, nullptr, &speakermode), FMOD_OK);
  EXPECT_EQ(system->setSpeakerMode(speakermode), FMOD_OK);
  EXPECT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  return system;
}

// Opens the stream with FMOD_DEFAULT and sets the wanted mode afterwards, before playback starts,
// so setMode is what decides about looping. Returns null when the file did not open; callers
// assert on that before running frames.
Sound* Play(System& system, const std::string& path, FMOD_MODE mode) {
  Sound* pSound = nullptr;
  EXPECT_EQ(system.createStream(path.c_str(), FMOD_DEFAULT, nullptr, &pSound), FMOD_OK);
  if (pSound == nullptr) return nullptr;
  EXPECT_EQ(pSound->setMode(mode), FMOD_OK);
  Channel* pChannel = nullptr;
  EXPECT_EQ(system.playSound(FMOD_CHANNEL_FREE, pSound, false, &pChannel), FMOD_OK);
  EXPECT_NE(pChannel, nullptr);
  return pSound;
}

// The caller's frames: update once a frame for the given time.
void RunFrames(System& system, std::chrono::milliseconds frame, std::chrono::milliseconds total) {
  // The deadline is tested before each sleep, so a run overshoots by up to a frame or more. With
  // 200 ms frames and a total of 1500 ms, the last pass starts at about 1400 ms and ends near 1600
  // ms.
  const auto end = std::chrono::steady_clock::now() + total;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(frame);
    EXPECT_EQ(system.update(), FMOD_OK);
  }
}

// Gives each test a directory of its own, so one test's capture cannot be mistaken for another's.
class SoundCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = soundtest::MakeTempDir();
    // A fatal failure here makes the framework skip the test body, so no capture is started
    // without a directory.
    ASSERT_FALSE(m_dir.empty());
    m_capture = m_dir + "/capture.raw";
  }
  void TearDown() override {
    // The capture goes first because rmdir removes only an empty directory.
    unlink(m_capture.c_str());
    rmdir(m_dir.c_str());
  }
  std::string m_dir, m_capture;
};

}  // namespace

TEST_F(SoundCapture, PlaysTheFileSampleForSampleAndLoopsAcrossStalledFrames) {
  const std::vector<int16_t> decoded = soundtest::DecodeFile(kStereo, kRate, 2);
  // Samples are interleaved, two per frame: 1 s gives 44100 * 2 = 88200 values.
  ASSERT_EQ(decoded.size(), kRate * 2);
  SystemPtr system = StartSystem("disk", m_capture);
  // Stops here if the disk driver did not open. The silent output would take the stream as well,
  // but would leave nothing to compare.
  ASSERT_EQ(sound::EngineOf(system.get())->OutputName(), "disk");
  ASSERT_NE(Play(*system, kStereo, FMOD_LOOP_NORMAL), nullptr);
  // Frames of a normal length, then frames of 200 ms.
  RunFrames(*system, std::chrono::milliseconds(16), std::chrono::milliseconds(1200));
  // Only five updates a second now, so the stream has to bridge long gaps between calls. With the
  // 1.2 s before, this makes 3.6 s, enough for three passes of 1 s with some room for silence at
  // the start.
  RunFrames(*system, std::chrono::milliseconds(200), std::chrono::milliseconds(2400));
  // Asked before reset(), while the engine still has its system.
  EXPECT_EQ(sound::EngineOf(system.get())->Underruns(), 0);
  system.reset();  // closes the capture

  const std::vector<int16_t> captured = soundtest::ReadSamples(m_capture);
  // Skips the silence written before the stream began. An index equal to the size would mean that
  // no sound was captured at all.
  const size_t nStart = soundtest::FirstSound(captured);
  ASSERT_LT(nStart, captured.size());
  // Three passes at least: the file, then from its first sample again.
  EXPECT_GE(captured.size() - nStart, 3 * decoded.size());
  EXPECT_EQ(soundtest::CompareLooped(captured, nStart, decoded), "");
}

TEST_F(SoundCapture, WithoutLoopingTheStreamPlaysOnceThenSilence) {
  const std::vector<int16_t> decoded = soundtest::DecodeFile(kStereo, kRate, 2);
  SystemPtr system = StartSystem("disk", m_capture);
  ASSERT_NE(Play(*system, kStereo, FMOD_DEFAULT), nullptr);
  // 1.8 s for a file of 1 s leaves a tail in which a wrongly looping stream would be heard.
  RunFrames(*system, std::chrono::milliseconds(16), std::chrono::milliseconds(1800));
  system.reset();

  std::vector<int16_t> captured = soundtest::ReadSamples(m_capture);
  const size_t nStart = soundtest::FirstSound(captured);
  // Asks for one pass and kRate / 2 more values, which is 22050 samples or 0.25 s of stereo: 88200
  // + 22050 = 110250 after nStart. It also keeps the iterators below inside the vector.
  ASSERT_GE(captured.size(), nStart + decoded.size() + kRate / 2);
  const std::vector<int16_t> once(captured.begin() + (ptrdiff_t)nStart,
                                  captured.begin() + (ptrdiff_t)(nStart + decoded.size()));
  // The slice is exactly one pass long, so the comparison cannot run into the silence after it.
  EXPECT_EQ(soundtest::CompareLooped(once, 0, decoded), "");
  // FirstSound must run through the whole tail without finding a sound, which shows as an index
  // equal to the tail's length.
  EXPECT_EQ(soundtest::FirstSound(
                std::vector<int16_t>(captured.begin() + (ptrdiff_t)(nStart + decoded.size()), captured.end())),
            captured.size() - nStart - decoded.size());
}

TEST_F(SoundCapture, AMonoFileAtAnotherRateFillsBothChannelsAtTheOutputRate) {
  // The file resampled to the output's rate, the one channel on both sides.
  const std::vector<int16_t> decoded = soundtest::DecodeFile(kMono, kRate, 2);
  // Counted in frames, with a margin of 2, because resampling 32000 frames to 44100 need not end
  // on the exact frame.
  ASSERT_NEAR((double)decoded.size() / 2, (double)kRate, 2.0);
  // Even indices are left, odd ones right. The reference itself must carry the same signal on both
  // sides before the capture is held against it.
  for (size_t i = 0; i < decoded.size(); i += 2) ASSERT_EQ(decoded[i], decoded[i + 1]) << "frame " << i / 2;
  SystemPtr system = StartSystem("disk", m_capture);
  ASSERT_NE(Play(*system, kMono, FMOD_LOOP_NORMAL), nullptr);
  RunFrames(*system, std::chrono::milliseconds(16), std::chrono::milliseconds(2600));
  system.reset();

  const std::vector<int16_t> captured = soundtest::ReadSamples(m_capture);
  // Clearing the lowest bit moves an odd index back to the left sample of its frame, so 4411
  // becomes 4410 and the channels stay aligned with the reference.
  const size_t nStart = soundtest::FirstSound(captured) & ~(size_t)1;
  EXPECT_GE(captured.size() - nStart, 2 * decoded.size());
  EXPECT_EQ(soundtest::CompareLooped(captured, nStart, decoded), "");
}

TEST(SoundOutput, WithoutADeviceTheSilentOutputTakesTheStreamInRealTime) {
  // SDL has no driver of this name, yet StartSystem still expects init to return FMOD_OK: a
  // missing device is not an error to the caller.
  SystemPtr system = StartSystem("no-such-driver");
  sound::Engine* pEngine = sound::EngineOf(system.get());
  ASSERT_EQ(pEngine->OutputName(), "silent");
  ASSERT_NE(Play(*system, kStereo, FMOD_LOOP_NORMAL), nullptr);
  // Frames mixed before the clock starts are subtracted, so only those of the measured span count.
  const long long nBefore = pEngine->FramesMixed();
  const auto start = std::chrono::steady_clock::now();
  RunFrames(*system, std::chrono::milliseconds(200), std::chrono::milliseconds(1500));
  // Measured, not taken as 1.5 s, because RunFrames overshoots. For 1.6 s the check below accepts
  // 1.2 to 2.0 s of played sound.
  const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double fPlayed = (double)(pEngine->FramesMixed() - nBefore) / kRate;
  EXPECT_NEAR(fPlayed, fSeconds, 0.25 * fSeconds);
  EXPECT_EQ(pEngine->Underruns(), 0);
}

TEST(SoundErrors, FilesThatDoNotOpenAsStreams) {
  const std::string dir = soundtest::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // createStream reads it.
  std::ofstream(dir + "/text.mp3") << "Not an MP3 stream, only text, long enough for a few frame headers.\n";
  std::ofstream(dir + "/empty.mp3");
  {
    // A WAV file: a RIFF header and silence.
    std::ofstream wav(dir + "/sound.wav", std::ios::binary);
    // The casts are needed where char is signed: 0xAC and 0xB1 do not fit it, and a braced list
    // refuses a narrowing conversion.
    const char header[44] = {'R', 'I', 'F', 'F', 36, 16, 0,   0,   'W', 'A',  'V',        'E', 'f', 'm',  't',
                             ' ', 16,  0,   0,   0,  1,  0,   2,   0,   0x44, (char)0xAC, 0,   0,   0x10, (char)0xB1,
                             2,   0,   4,   0,   16, 0,  'd', 'a', 't', 'a',  0,          16,  0,   0};
    wav.write(header, sizeof header);
    wav << std::string(4096, '\0');
  }
  // Separates three kinds of failure: a path that does not exist, one that exists but cannot be
  // read as a file (the directory itself), and a readable file without MP3 frames.
  const struct Case {
    std::string path;
    FMOD_RESULT expected;
    const char* text;
  } cases[] = {
      {dir + "/missing.mp3", FMOD_ERR_FILE_NOTFOUND, "File not found."},
      {dir + "/missing/dir/track.mp3", FMOD_ERR_FILE_NOTFOUND, "File not found."},
      {dir, FMOD_ERR_FILE_BAD, "The file could not be read."},
      {dir + "/text.mp3", FMOD_ERR_FORMAT, "The file is not an MP3 stream that can be decoded."},
      {dir + "/empty.mp3", FMOD_ERR_FORMAT, "The file is not an MP3 stream that can be decoded."},
      {dir + "/sound.wav", FMOD_ERR_FORMAT, "The file is not an MP3 stream that can be decoded."},
  };
  SystemPtr system = StartSystem("disk");
  for (const Case& c : cases) {
    // Starting from null would let the check below pass even if createStream left the pointer
    // untouched. The address is only compared, not used as a Sound.
    Sound* pSound = reinterpret_cast<Sound*>(&system);  // must be overwritten
    EXPECT_EQ(system->createStream(c.path.c_str(), FMOD_DEFAULT, nullptr, &pSound), c.expected) << c.path;
    EXPECT_EQ(pSound, nullptr) << c.path;
    EXPECT_STREQ(FMOD_ErrorString(c.expected), c.text);
  }
  for (const char* name : {"/text.mp3", "/empty.mp3", "/sound.wav"}) unlink((dir + name).c_str());
  rmdir(dir.c_str());
}

TEST(SoundErrors, HandlesArgumentsAndOrderOfCalls) {
  System* pRaw = nullptr;
  ASSERT_EQ(System_Create(&pRaw), FMOD_OK);
  SystemPtr fresh(pRaw);
  Sound* pSound = nullptr;
  Channel* pChannel = nullptr;
  // Before init.
  EXPECT_EQ(fresh->createStream(kStereo.c_str(), FMOD_DEFAULT, nullptr, &pSound), FMOD_ERR_UNINITIALIZED);
  // The null sound is an error too, but the missing init is reported first; after init the same
  // call gives FMOD_ERR_INVALID_PARAM.
  EXPECT_EQ(fresh->playSound(FMOD_CHANNEL_FREE, nullptr, false, &pChannel), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(fresh->update(), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(fresh->getDriverCaps(1, nullptr, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(fresh->setSpeakerMode((FMOD_SPEAKERMODE)3), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(fresh->init(0, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(fresh->getVersion(nullptr), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(System_Create(nullptr), FMOD_ERR_INVALID_PARAM);
  unsigned int version = 0;
  EXPECT_EQ(fresh->getVersion(&version), FMOD_OK);
  EXPECT_GE(version, 0x00040603u);

  SystemPtr system = StartSystem("disk");
  // Two initialised systems live side by side here, so that a sound of one can be offered to the
  // other.
  SystemPtr other = StartSystem("disk");
  EXPECT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);
  EXPECT_EQ(system->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), FMOD_ERR_INITIALIZED);
  ASSERT_EQ(system->createStream(kStereo.c_str(), FMOD_DEFAULT, nullptr, &pSound), FMOD_OK);
  // One extra bit spoils the whole mode, even beside a valid loop flag.
  EXPECT_EQ(pSound->setMode(FMOD_LOOP_NORMAL | 0x100), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(system->createStream(nullptr, FMOD_DEFAULT, nullptr, &pSound), FMOD_ERR_INVALID_PARAM);
  // Opened again because the failed call above was given the same pSound, and a failed open can
  // set it to null.
  ASSERT_EQ(system->createStream(kStereo.c_str(), FMOD_DEFAULT, nullptr, &pSound), FMOD_OK);
  // A sound of another system, and no sound at all.
  EXPECT_EQ(other->playSound(FMOD_CHANNEL_FREE, pSound, false, &pChannel), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(pChannel, nullptr);
  EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE), "The sound does not belong to this sound system.");
  EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, nullptr, false, &pChannel), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(system->playSound((FMOD_CHANNELINDEX)0, pSound, false, &pChannel), FMOD_ERR_INVALID_PARAM);
  // The stream refused by the other system plays in its own, so the earlier error came from the
  // ownership and not from the stream.
  EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, pSound, false, &pChannel), FMOD_OK);
  EXPECT_NE(pChannel, nullptr);
  EXPECT_EQ(system->update(), FMOD_OK);
}

TEST(SoundErrors, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  // Relies on the codes running without gaps from FMOD_OK to FMOD_ERR_CHANNEL_ALLOC. A code added
  // after the last one is not covered until this bound moves.
  for (int code = FMOD_OK; code <= FMOD_ERR_CHANNEL_ALLOC; ++code) {
    const char* szText = FMOD_ErrorString((FMOD_RESULT)code);
    // Must be fatal, since building a std::string from a null pointer is undefined.
    ASSERT_NE(szText, nullptr);
    EXPECT_TRUE(texts.insert(szText).second) << code << ": " << szText;
  }
  EXPECT_STREQ(FMOD_ErrorString((FMOD_RESULT)999), "Unknown error.");
}

TEST(SoundChannels, EveryChannelBusyIsReported) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  System* pRaw = nullptr;
  ASSERT_EQ(System_Create(&pRaw), FMOD_OK);
  SystemPtr system(pRaw);
  // A single channel, so the second stream finds none free. StartSystem is not used because it
  // asks for 100.
  ASSERT_EQ(system->init(1, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  Sound *pFirst = nullptr, *pSecond = nullptr;
  // Looping keeps the first stream from ending and giving up its channel before the second one
  // asks.
  ASSERT_EQ(system->createStream(kStereo.c_str(), FMOD_LOOP_NORMAL, nullptr, &pFirst), FMOD_OK);
  ASSERT_EQ(system->createStream(kMono.c_str(), FMOD_LOOP_NORMAL, nullptr, &pSecond), FMOD_OK);
  Channel* pChannel = nullptr;
  EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, pFirst, false, &pChannel), FMOD_OK);
  EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, pSecond, false, &pChannel), FMOD_ERR_CHANNEL_ALLOC);
  // The same stream again takes the channel it had.
  EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, pFirst, false, &pChannel), FMOD_OK);
}

namespace {

// Second differences |x[i+1] - 2 x[i] + x[i-1]| of one channel, the track
// taken as a loop; a click stands out among them.
std::vector<double> Curvature(const std::vector<int16_t>& s, size_t nChannel, size_t nFrames) {
  std::vector<double> v(nFrames);
  auto at = [&](size_t i) { return (double)s[2 * (i % nFrames) + nChannel]; };
  // The index wraps, so v[0] joins the last, first and second frames. Adding nFrames before
  // subtracting 1 keeps the unsigned index from going below zero at i = 0. A straight slope 0, 10,
  // 20 gives 0; a jump 0, 0, 1000 gives 1000.
  for (size_t i = 0; i < nFrames; ++i) v[i] = std::fabs(at(i + 1) - 2.0 * at(i + nFrames) + at(i + nFrames - 1));
  return v;
}

}  // namespace

TEST(MusicTrack, LastsOverAMinuteDoesNotClipAndLoopsWithoutAClick) {
  const std::vector<int16_t> track =
      soundtest::DecodeFile(std::string(HALVORIN_SOURCE_DIR) + "/data/music/Orvanthe.mp3", kRate, 2);
  const size_t nFrames = track.size() / 2;
  // 60 * 44100 = 2,646,000 frames. Being fatal, it also keeps an empty track from the division and
  // the indexing below.
  ASSERT_GE(nFrames, 60 * kRate);

  int nPeak = 0;
  double fSquares = 0.0;
  for (int16_t v : track) {
    // Widened to int because the magnitude of -32768 does not fit in int16_t.
    nPeak = std::max(nPeak, std::abs((int)v));
    fSquares += (double)v * v;
  }
  // Level of both channels together relative to full scale: an RMS of 3276.8 gives -20 dB. The
  // limits below, -26 and -14 dB, are about 1642 and 6538.
  const double fRmsDb = 20.0 * std::log10(std::sqrt(fSquares / (double)track.size()) / 32768.0);
  EXPECT_LT(nPeak, 32000) << "peak near full scale";
  EXPECT_GT(nPeak, 16000) << "quieter than -6 dBFS at its loudest";
  EXPECT_GT(fRmsDb, -26.0);
  EXPECT_LT(fRmsDb, -14.0);

  // Around the seam (the last sample followed by the first) the curve bends
  // no more than in 99 of 100 places of the track.
  for (size_t nChannel = 0; nChannel < 2; ++nChannel) {
    std::vector<double> curvature = Curvature(track, nChannel, nFrames);
    // Copied out before nth_element, which reorders the vector and so loses which value belonged
    // to the seam.
    const double fSeamLast = curvature[nFrames - 1], fSeamFirst = curvature[0];
    // Puts the value of the 99th percentile at its sorted place without sorting the rest; for
    // 2,646,000 frames that is index 2,619,540.
    std::nth_element(curvature.begin(), curvature.begin() + (ptrdiff_t)(nFrames * 99 / 100), curvature.end());
    const double fTypical = curvature[nFrames * 99 / 100];
    EXPECT_LE(fSeamLast, fTypical) << "channel " << nChannel;
    EXPECT_LE(fSeamFirst, fTypical) << "channel " << nChannel;
  }
}
