// When a sound device that would not open again is tried next. A device
// closes while the game is silent and opens again for the next tone; when
// that fails (the sound server has gone), it is tried again at the first
// tone 1 s after the failure, then 2 s, 4 s, ... and at most 30 s after the
// last try, so the first tone after the server returns is heard (after a
// long absence, within 30 s of it), and a game without a server tries no
// more than twice a minute.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

class ReopenBackoff {
 public:
  static constexpr std::int64_t kFirstWaitNs = 1'000'000'000;
  static constexpr std::int64_t kLongestWaitNs = 30'000'000'000;

  // Whether a tone at now_ns may try to open the device.
  bool may_try(std::int64_t now_ns) const { return wait_ns_ == 0 || now_ns >= next_try_ns_; }
  // The device would not open at now_ns.
  void failed(std::int64_t now_ns) {
    wait_ns_ = wait_ns_ == 0 ? kFirstWaitNs : std::min(2 * wait_ns_, kLongestWaitNs);
    next_try_ns_ = now_ns + wait_ns_;
  }
  // The device opened: the next failure waits the shortest time again.
  void opened() { wait_ns_ = 0; }
  // How long after the last failure the next try comes (0: no failure).
  std::int64_t wait_ns() const { return wait_ns_; }

 private:
  std::int64_t wait_ns_ = 0;
  std::int64_t next_try_ns_ = 0;
};

}  // namespace platform
