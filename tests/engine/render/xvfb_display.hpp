// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Brindlecove::Render::Testing {

// An Xvfb server on the first free display number from 140, stopped by PID.
class XvfbDisplay {
 public:
  explicit XvfbDisplay(const char* screen = "1280x720x24") {
    for (int display = 140; display < 200 && _pid <= 0; ++display) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
      const std::string name = ":" + std::to_string(display);
      const pid_t pid = fork();
      if (pid == 0) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen, "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
      }
      // Xvfb needs well under a second; give it 10 s before trying the next number.
      for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) {
          _pid = pid;
          _name = name;
          return;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;  // lost a race for the number
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (_pid <= 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  ~XvfbDisplay() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
    }
  }
  [[nodiscard]] bool Running() const { return _pid > 0; }
  [[nodiscard]] const std::string& Name() const { return _name; }

 private:
  pid_t _pid = -1;
  std::string _name;
};

}  // namespace Brindlecove::Render::Testing
