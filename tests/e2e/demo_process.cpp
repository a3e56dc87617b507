/*
 * Runs a program for end-to-end tests and observes it through its terminal, its X window and
 * screenshots. DemoProcess starts the child on a pseudo-terminal, and its waiting methods go
 * through Pump, which appends what the child wrote to one growing buffer. The window and capture
 * helpers run shell commands through Run and need no DemoProcess. DataWithout builds a temporary
 * data tree that lacks or replaces one file.
 */
#include "demo_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

DemoProcess::DemoProcess(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
                         const std::string& executable, const std::string& workingDirectory,
                         const std::vector<int>& closedStreams) {
  termios raw{};
  cfmakeraw(&raw);  // no line-ending translation: the bytes as the program wrote them
  m_pid = forkpty(&m_fd, nullptr, &raw, nullptr);
  // Only the child enters this branch, and it leaves by execve or _exit; _exit skips the exit
  // handlers and stdio buffers copied from the test process.
  if (m_pid == 0) {
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    // The music plays into SDL's disk driver and is thrown away, unless a
    // test asks for another output: test runs stay quiet.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    // Applied after the SDL defaults, so a test can override them, or drop one with an empty
    // value.
    for (const auto& [name, value] : env) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (int fd : closedStreams) close(fd);
    execve(executable.c_str(), argv.data(), environ);
    _exit(127);
  }
}

DemoProcess::~DemoProcess() {
  // A child whose status was collected must not be signalled, since its pid may already belong to
  // another process.
  if (m_pid > 0 && !m_status) {
    kill(m_pid, SIGKILL);
    int status;
    waitpid(m_pid, &status, 0);
  }
  if (m_fd >= 0) close(m_fd);
}

// Makes one poll and at most one read, so a call takes in up to 4096 bytes. With the terminal
// closed it sleeps for the timeout instead, which keeps the callers' loops from spinning.
void DemoProcess::Pump(Millis timeout) {
  if (m_fd < 0) {
    std::this_thread::sleep_for(timeout);
    return;
  }
  pollfd p{m_fd, POLLIN, 0};
  if (poll(&p, 1, (int)timeout.count()) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(m_fd, buffer, sizeof buffer);
  if (n > 0) {
    m_output.append(buffer, (size_t)n);
  } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
    // EIO: every writer of the terminal has gone.
    close(m_fd);
    m_fd = -1;
  } else if (n == 0) {
    close(m_fd);
    m_fd = -1;
  }
}

const std::string& DemoProcess::Output() {
  Pump(Millis(0));
  // Drains until nothing is ready. A hang-up also counts as ready, so Pump then meets the read
  // error and closes the descriptor, which ends the loop.
  while (m_fd >= 0) {
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    Pump(Millis(0));
  }
  return m_output;
}

bool DemoProcess::WaitForOutput(const std::string& text, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (m_output.find(text) == std::string::npos) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (m_fd < 0 && m_status) return false;
    Pump(std::min(Millis(50), std::chrono::duration_cast<Millis>(deadline - now)));
    if (m_fd < 0) WaitForExit(Millis(0));
  }
  return true;
}

// Keeps pumping while it waits, because a child blocked on a full terminal would never exit. A
// zero timeout checks once. The result is the raw wait status, so exit code 3 comes back as 768;
// it is empty if the child has not ended by the deadline.
std::optional<int> DemoProcess::WaitForExit(Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!m_status) {
    int status;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      m_status = status;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    Pump(Millis(20));
  }
  Output();
  return m_status;
}

long DemoProcess::CpuTicks() const {
  std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends with the last ')'.
  const size_t close = content.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(content.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // The first field after the name is number 3, hence the start; 14 and 15 are user and system
  // time in clock ticks.
  for (int i = 3; i <= 15 && (fields >> field); ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

CommandResult Run(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

std::optional<std::string> FindWindow(const std::string& nameRegex, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The deadline is tested last, so even a zero timeout searches once.
  do {
    const CommandResult r = Run("xdotool search --onlyvisible --name '" + nameRegex + "' 2>/dev/null");
    std::istringstream lines(r.output);
    std::string id;
    if (std::getline(lines, id) && !id.empty()) return id;
    std::this_thread::sleep_for(Millis(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

namespace {
Geometry ParseXwininfo(const std::string& text) {
  Geometry g;
  std::istringstream lines(text);
  std::string line;
  auto value = [](const std::string& l) { return std::atoi(l.substr(l.find(':') + 1).c_str()); };
  while (std::getline(lines, line)) {
    if (line.find("Absolute upper-left X:") != std::string::npos) g.x = value(line);
    if (line.find("Absolute upper-left Y:") != std::string::npos) g.y = value(line);
    if (line.find("  Width:") != std::string::npos) g.width = value(line);
    if (line.find("  Height:") != std::string::npos) g.height = value(line);
  }
  return g;
}
}  // namespace

Geometry WindowGeometry(const std::string& window) { return ParseXwininfo(Run("xwininfo -id " + window).output); }

Geometry ScreenGeometry() { return ParseXwininfo(Run("xwininfo -root").output); }

void TypeKeys(const std::string& window, const std::string& keys) {
  const Geometry g = WindowGeometry(window);
  // Without a window manager the keyboard follows the pointer.
  Run("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2) +
      " windowfocus " + window + " 2>/dev/null");
  Run("xdotool key --delay 30 " + keys + " 2>/dev/null");
}

bool CaptureScreen(const std::string& pngPath) {
  return Run("import -window root '" + pngPath + "' 2>/dev/null").status == 0;
}

namespace {

// Rebuilds a directory as symlinks, leaving out one relative path. Folders on that path become
// real directories and the rest is linked whole: omitting a/b.txt creates a, then recurses with
// b.txt to link its other entries.
void Mirror(const std::filesystem::path& from, const std::filesystem::path& to, const std::filesystem::path& omitted) {
  std::filesystem::create_directories(to);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
    const std::filesystem::path name = entry.path().filename();
    if (name == *omitted.begin()) {
      // The omitted file itself, or the folder that holds it.
      if (std::distance(omitted.begin(), omitted.end()) > 1)
        Mirror(entry.path(), to / name, omitted.lexically_relative(name));
      continue;
    }
    std::filesystem::create_symlink(entry.path(), to / name);
  }
}

}  // namespace

DataWithout::DataWithout(const std::filesystem::path& omitted, const std::optional<std::string>& replacement) {
  char szTemplate[] = "/tmp/halvorin-e2e-XXXXXX";
  m_dir = mkdtemp(szTemplate);
  Mirror(std::filesystem::path(HALVORIN_SOURCE_DIR) / "data", m_dir / "data", omitted);
  // The omitted file's parents are real directories here, so this write lands in the temporary
  // tree and not in the source data.
  if (replacement) std::ofstream(m_dir / "data" / omitted, std::ios::binary) << *replacement;
}

DataWithout::~DataWithout() {
  std::error_code error;
  // remove_all deletes the links without following them, and the error_code form keeps file errors
  // from throwing out of the destructor.
  std::filesystem::remove_all(m_dir, error);
}

// Returns three bytes per pixel with no header, or an empty string if the capture fails. The pid
// keeps concurrent test processes off each other's file.
std::string CaptureRgb(const std::string& name) {
  const std::string png =
      std::filesystem::temp_directory_path() / ("halvorin_" + name + "_" + std::to_string(getpid()) + ".png");
  if (!CaptureScreen(png)) return "";
  const std::string rgb = Run("convert '" + png + "' -depth 8 rgb:- 2>/dev/null").output;
  std::remove(png.c_str());
  return rgb;
}

// Settled means two equal captures in a row, half a second apart. An empty capture never counts,
// and after 20 more tries the last one is returned even if the picture still changes.
std::string CaptureSettledRgb(const std::string& name) {
  std::string last = CaptureRgb(name);
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(Millis(500));
    std::string next = CaptureRgb(name);
    if (!next.empty() && next == last) return next;
    last = std::move(next);
  }
  return last;
}

// Compares whole pixels up to the end of the shorter image: 9 bytes against 6 compares two pixels,
// and an empty capture gives 0.
int DifferentPixels(const std::string& a, const std::string& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) n += a.compare(i, 3, b, i, 3) != 0;
  return n;
}

}  // namespace e2e
