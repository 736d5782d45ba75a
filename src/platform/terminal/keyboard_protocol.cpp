#include "platform/terminal/keyboard_protocol.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_clock.hpp"
#include "platform/terminal/signals.hpp"

namespace platform {

void KeyboardProtocol::ask() {
  if (asked_) return;
  asked_ = true;
  terminal_signals::write_all(keyboard_protocol::kQuery);
}

void KeyboardProtocol::on_replies(const KeyDecoderReplies& replies) {
  if (replies.device_attributes > 0) attributes_seen_ = true;
  if (replies.kitty_flags > 0) {
    answered_ = true;
    push();
  }
}

void KeyboardProtocol::push() {
  if (!answered_ || pushed_) return;
  terminal_signals::write_all(keyboard_protocol::kPush);
  pushed_ = true;
  terminal_signals::set_protocol_pushed(true);
}

void KeyboardProtocol::pop() {
  if (!pushed_) return;
  terminal_signals::set_protocol_pushed(false);
  terminal_signals::write_all(keyboard_protocol::kPop);
  pushed_ = false;
}

void KeyboardProtocol::finish(const std::function<void(std::string_view)>& feed) {
  // The answers to the query come before anything typed after it, the
  // device attributes last: wait for them, so that they reach us and not
  // the shell, for as long as a slow line may take (a terminal that never
  // answers delays the exit by this once).
  constexpr std::int64_t kAnswerWaitNs = 1'000'000'000;
  const std::int64_t until = monotonic_ns() + kAnswerWaitNs;
  while (asked_ && !attributes_seen_ && monotonic_ns() < until) {
    const std::int64_t left = until - monotonic_ns();
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    const struct timespec ts = {static_cast<time_t>(left / timer::kNsPerSecond),
                                static_cast<long>(left % timer::kNsPerSecond)};
    const int got = ppoll(&in, 1, &ts, nullptr);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !(in.revents & POLLIN)) break;
    char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    feed(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  pop();
}

}  // namespace platform
