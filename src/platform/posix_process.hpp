// How a native program ends: the Error line on standard error, once, and the
// exit statuses (1 for a fault, 128 + 2 for Ctrl+C behind the size notice).
// The terminal and the window share it; the headless platform and the web
// page end in their own ways.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/port.hpp"

namespace platform {

class PosixProcess : public Platform {
 public:
  [[noreturn]] void interrupt() override {
    shutdown();
    std::_Exit(128 + SIGINT);
  }
  void report_fault(const std::string& message) override {
    shutdown();
    if (fault_reported_) return;
    fault_reported_ = true;
    std::fputs(error_line(message).c_str(), stderr);
    std::fflush(stderr);
  }
  [[noreturn]] void fatal(const std::string& message) override {
    report_fault(message);
    std::_Exit(1);
  }

 private:
  bool fault_reported_ = false;
};

}  // namespace platform
