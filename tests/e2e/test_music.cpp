// The music of the real program: its track from the start and without end,
// also while the demo clock is paused; the version check of the sound system;
// a missing music file. SDL's disk driver captures what was played.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "demo_process.h"
#include "sound_capture.h"
#include "sound_system.hpp"

using e2e::DemoProcess;
using e2e::Millis;
namespace fs = std::filesystem;

namespace {

const Millis kStartTimeout(20000);
constexpr size_t kSamplesPerSecond = 44100 * 2;
const std::string kTrack = std::string(HALVORIN_SOURCE_DIR) + "/data/music/Orvanthe.mp3";
const std::string kOldVersionMessage =
    "Error!  You are using an old version of FMOD 00040602.  This program requires 00040603\n";

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = soundtest::MakeTempDir();
    ASSERT_FALSE(m_dir.empty());
    m_capture = m_dir + "/capture.raw";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::map<std::string, std::string> CaptureEnv() const {
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", m_capture}};
  }

  // Waits until the capture holds sound; its size in samples then.
  size_t WaitForSound(Millis timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      const std::vector<int16_t> captured = soundtest::ReadSamples(m_capture);
      if (soundtest::FirstSound(captured) < captured.size()) return captured.size();
      std::this_thread::sleep_for(Millis(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
  }

  std::string m_dir, m_capture;
};

}  // namespace

TEST_F(Music, PlaysTheTrackFromItsStartAndGoesOnWhileTheClockIsPaused) {
  DemoProcess demo(CaptureEnv());
  const auto window = e2e::FindWindow("^Halvorin$", kStartTimeout);
  ASSERT_TRUE(window.has_value()) << demo.Output();
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout)) << demo.Output();
  ASSERT_GT(WaitForSound(Millis(10000)), 0u) << demo.Output();

  // p pauses the clock (and steps the paper weight, which prints the status).
  e2e::TypeKeys(*window, "p");
  ASSERT_TRUE(demo.WaitForOutput("PaperTextureAlpha: 0.25", Millis(5000))) << demo.Output();
  const size_t nPaused = soundtest::ReadSamples(m_capture).size();
  std::this_thread::sleep_for(Millis(2000));
  EXPECT_GT(soundtest::ReadSamples(m_capture).size(), nPaused + 3 * kSamplesPerSecond / 2);

  // Ctrl-C still ends the program while the music plays.
  kill(demo.Pid(), SIGINT);
  const auto status = demo.WaitForExit(Millis(10000));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << *status;

  // All that was played is the track from its first sample on, without a gap.
  const std::vector<int16_t> track = soundtest::DecodeFile(kTrack, 44100, 2);
  ASSERT_FALSE(track.empty());
  const std::vector<int16_t> captured = soundtest::ReadSamples(m_capture);
  const size_t nStart = soundtest::FirstSound(captured);
  EXPECT_GT(captured.size() - nStart, 2 * kSamplesPerSecond);
  EXPECT_EQ(soundtest::CompareLooped(captured, nStart, track), "");
}

TEST_F(Music, TheOldestAcceptedSoundSystemPlays) {
  DemoProcess demo(CaptureEnv(), {}, HALVORIN_EXE_SOUND_040603);
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout)) << demo.Output();
  EXPECT_GT(WaitForSound(Millis(10000)), 0u) << demo.Output();
  EXPECT_EQ(demo.Output().find("old version"), std::string::npos) << demo.Output();
}

TEST_F(Music, AnOlderSoundSystemIsReportedAndTheDemoRunsWithoutMusic) {
  DemoProcess demo(CaptureEnv(), {}, HALVORIN_EXE_SOUND_040602);
  const auto window = e2e::FindWindow("^Halvorin$", kStartTimeout);
  ASSERT_TRUE(window.has_value()) << demo.Output();
  ASSERT_TRUE(demo.WaitForOutput(kOldVersionMessage, kStartTimeout)) << demo.Output();
  // The frames go on, and so do the keys.
  std::this_thread::sleep_for(Millis(1000));
  e2e::TypeKeys(*window, "x");
  EXPECT_TRUE(demo.WaitForOutput("Position x: 0.2", Millis(5000))) << demo.Output();
  EXPECT_FALSE(demo.WaitForExit(Millis(0)).has_value());
  // No output was opened: nothing was captured.
  EXPECT_FALSE(fs::exists(m_capture));
}

TEST_F(Music, AMissingMusicFileEndsTheProgramWithTheSoundSystemsError) {
  // The repository's data folder without its music, as links.
  const fs::path data = fs::path(m_dir) / "data";
  fs::create_directory(data);
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(HALVORIN_SOURCE_DIR) / "data"))
    if (entry.path().filename() != "music") fs::create_symlink(entry.path(), data / entry.path().filename());

  DemoProcess demo(CaptureEnv(), {}, HALVORIN_EXE, m_dir);
  const auto status = demo.WaitForExit(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << demo.Output();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 255);
  const std::string expected = "FMOD error! (" + std::to_string(FMOD::FMOD_ERR_FILE_NOTFOUND) + ") " +
                               FMOD::FMOD_ErrorString(FMOD::FMOD_ERR_FILE_NOTFOUND) + "\n";
  const std::string& out = demo.Output();
  ASSERT_GE(out.size(), expected.size()) << out;
  EXPECT_EQ(out.substr(out.size() - expected.size()), expected) << out;
}
