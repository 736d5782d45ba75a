// The web platform: the game runs inside a browser page. Built with
// Emscripten and Asyncify, so every wait of the game becomes a yield to the
// browser: the page draws, takes keys and plays sound while the game sleeps.
//
// The page side (page/*.js) blits the picture the cell renderer makes of the
// presented cells, types each key into the console's buffer as it comes
// (type_page_key: the page keeps none of its own), offers the keys the
// screen takes as buttons and runs the audio worklet.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/port.hpp"

namespace platform {

class Web final : public Platform {
 public:
  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  void offer_keys(const std::vector<OfferedKey>& keys) override;
  void announce(const Text& sentence) override;
  void take_keys() override;
  std::int64_t now_ns() override;
  void sleep_until(std::int64_t t_ns) override;
  void wait_input(std::int64_t t_ns) override;
  std::int64_t time_of_day_ns() override;
  bool display_available() override;
  [[noreturn]] void interrupt() override;
  void shutdown() override;
  void report_fault(const std::string& message) override;
  [[noreturn]] void fatal(const std::string& message) override;

  // A key the page decoded (a page key number, web_keys.hpp), typed at once
  // into the console's one buffer, which keeps or loses it as the PC's
  // would.
  void type_page_key(int number);
  // How many keys wait in that buffer.
  std::size_t waiting_keys() const { return keys_waiting(); }

 private:
  bool fault_reported_ = false;
};

}  // namespace platform
