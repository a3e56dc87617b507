// The real executable under test: started on a pseudo-terminal, so that its
// standard output and standard error interleave as on a console, and driven
// through the X server with xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Millis = std::chrono::milliseconds;

class DemoProcess {
 public:
  // Starts the executable in the repository root. Variables in `env` are set
  // (an empty value unsets them) on top of this process's environment.
  // Another build of the program, or another working directory, may be given,
  // and standard streams (0, 1, 2) to be closed when it starts.
  explicit DemoProcess(const std::map<std::string, std::string>& env = {}, const std::vector<std::string>& args = {},
                       const std::string& executable = HALVORIN_EXE,
                       const std::string& workingDirectory = HALVORIN_SOURCE_DIR,
                       const std::vector<int>& closedStreams = {});
  ~DemoProcess();
  DemoProcess(const DemoProcess&) = delete;
  DemoProcess& operator=(const DemoProcess&) = delete;

  // Everything the program wrote so far.
  const std::string& Output();
  // Waits until the output contains the text; false on timeout.
  bool WaitForOutput(const std::string& text, Millis timeout);
  // Waits for the process to end: its wait status, or nothing on timeout.
  std::optional<int> WaitForExit(Millis timeout);
  // CPU time (user + system) used so far, in clock ticks.
  long CpuTicks() const;
  pid_t Pid() const { return m_pid; }

 private:
  void Pump(Millis timeout);

  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_output;
  std::optional<int> m_status;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// A shell command's exit status and standard output.
struct CommandResult {
  int status;
  std::string output;
};
CommandResult Run(const std::string& command);

// The id of the first window whose name matches the regular expression.
std::optional<std::string> FindWindow(const std::string& nameRegex, Millis timeout);
Geometry WindowGeometry(const std::string& window);
Geometry ScreenGeometry();
// Focuses the window and types the keys (xdotool key names) through XTEST.
void TypeKeys(const std::string& window, const std::string& keys);
// Captures the screen into a PNG file.
bool CaptureScreen(const std::string& pngPath);

// The screen's pixels, three bytes each (empty when the capture failed).
std::string CaptureRgb(const std::string& name);
// The screen once two captures in a row agree: the picture of a held frame,
// whatever the frames in flight showed.
std::string CaptureSettledRgb(const std::string& name);
// Pixels that differ between two captures of one size.
int DifferentPixels(const std::string& a, const std::string& b);

// A fresh folder whose data/ links to everything of the repository's data/
// but the file `omitted` (a path below data/), which is missing or, when
// `replacement` is given, a file of those bytes; removed with the object.
class DataWithout {
 public:
  explicit DataWithout(const std::filesystem::path& omitted,
                       const std::optional<std::string>& replacement = std::nullopt);
  ~DataWithout();
  DataWithout(const DataWithout&) = delete;
  DataWithout& operator=(const DataWithout&) = delete;
  std::string Dir() const { return m_dir.string(); }

 private:
  std::filesystem::path m_dir;
};

}  // namespace e2e
