// Keys typed through the X server: the modifier keys that the window library
// reports as special keys are no commands, capital letters print their status
// and nothing more, and the arrows still move the charcoal light. The demo
// runs on an X server of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "demo_process.h"

using e2e::DemoProcess;
using e2e::Millis;

namespace {

const Millis kStartTimeout(20000);
const Millis kKeyTimeout(5000);

// A virtual X server of the test's own, which then is the display of this
// process and of everything it starts: the pictures hold the demo's window
// and no window of another test program.
class OwnDisplay {
 public:
  OwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    if (const char* szDisplay = std::getenv("DISPLAY")) m_previous = szDisplay;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    m_bReady = true;
  }
  ~OwnDisplay() {
    if (m_bReady) {
      if (m_previous)
        setenv("DISPLAY", m_previous->c_str(), 1);
      else
        unsetenv("DISPLAY");
    }
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
    }
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  bool Ready() const { return m_bReady; }

 private:
  pid_t m_pid = -1;
  bool m_bReady = false;
  std::optional<std::string> m_previous;
};

class TypedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_display.Ready()) << "Xvfb did not start";
    const auto window = e2e::FindWindow("^Halvorin$", kStartTimeout);
    ASSERT_TRUE(window.has_value()) << m_demo.Output();
    m_window = *window;
    ASSERT_TRUE(m_demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout)) << m_demo.Output();
  }

  // Types the keys, then `h`, whose help text and status lines mark that
  // every key before it was taken; returns what the keys printed before that.
  std::string TypeThenHelp(const std::string& keys) {
    const size_t nBefore = m_demo.Output().size();
    e2e::TypeKeys(m_window, keys + " h");
    const std::regex help("Sylvar Demo info:\n([^\n]*\n){7}PaperTextureAlpha: [^\n]*\nPosition [^\n]*\n$");
    const auto deadline = std::chrono::steady_clock::now() + kKeyTimeout;
    std::string out;
    std::smatch match;
    while (!std::regex_search(out = m_demo.Output().substr(nBefore), match, help)) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no help text after " << keys << ":\n" << out;
        return out;
      }
      std::this_thread::sleep_for(Millis(50));
    }
    return match.prefix().str();
  }

  OwnDisplay m_display;  // before the demo, which it outlives
  DemoProcess m_demo;
  std::string m_window;
};

}  // namespace

TEST_F(TypedKeys, ModifierKeysChangeNeitherTheConsoleNorThePicture) {
  // Paused in the charcoal phase, where the charcoal light shows on the statue.
  ASSERT_EQ(TypeThenHelp("p 3"),
            "PaperTextureAlpha: 0.25, TexturedModelAlpha: 0.59\nPosition x: 0.0, y 0.0 z 0.0\n"
            "PaperTextureAlpha: 0.25, TexturedModelAlpha: 0.59\nPosition x: 0.0, y 0.0 z 0.0\n");
  const std::string before = e2e::CaptureSettledRgb("keys_before");
  ASSERT_FALSE(before.empty());

  EXPECT_EQ(TypeThenHelp("Shift_L Shift_R Control_L Control_R Alt_L Alt_R Super_L"), "");
  const std::string after = e2e::CaptureSettledRgb("keys_after");
  EXPECT_EQ(e2e::DifferentPixels(before, after), 0);
  EXPECT_FALSE(m_demo.WaitForExit(Millis(0)).has_value());
}

TEST_F(TypedKeys, CapitalCommandsPrintOnlyTheirStatusLines) {
  struct Case {
    const char* keys;
    const char* status;  // the two lines that the key prints
  } cases[] = {
      {"shift+x", "PaperTextureAlpha: 0.24, TexturedModelAlpha: 0.59\nPosition x: -0.2, y 0.0 z 0.0\n"},
      {"shift+y", "PaperTextureAlpha: 0.24, TexturedModelAlpha: 0.59\nPosition x: -0.2, y -0.2 z 0.0\n"},
      {"shift+z", "PaperTextureAlpha: 0.24, TexturedModelAlpha: 0.59\nPosition x: -0.2, y -0.2 z -0.2\n"},
      {"shift+p", "PaperTextureAlpha: 0.23, TexturedModelAlpha: 0.59\nPosition x: -0.2, y -0.2 z -0.2\n"},
      {"shift+t", "PaperTextureAlpha: 0.23, TexturedModelAlpha: 0.58\nPosition x: -0.2, y -0.2 z -0.2\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeThenHelp(c.keys), c.status) << c.keys;
  }
}

TEST_F(TypedKeys, ArrowsAndFunctionKeysPrintTheLight) {
  const std::string out = TypeThenHelp("Left F1 Home");
  const std::regex light("(LightPosition x: -?[0-9]+\\.[0-9], y -?[0-9]+\\.[0-9] z -?[0-9]+\\.[0-9]\n){3}");
  EXPECT_TRUE(std::regex_match(out, light)) << out;
}
