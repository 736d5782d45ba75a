#include "platform/terminal/keyboard_protocol.hpp"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/system_clock.hpp"
#include "platform/terminal/signals.hpp"

namespace platform {

namespace {

// Reads what the terminal sends, each read handed to `take`, until `done`
// says so, the terminal goes quiet past the monotonic time `until`, or its
// input ends.
template <class Done, class Take>
void read_answers_until(std::int64_t until, Done done, Take take) {
  while (!done() && monotonic_ns() < until) {
    const std::int64_t left = until - monotonic_ns();
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    const struct timespec ts = {static_cast<time_t>(left / timer::kNsPerSecond),
                                static_cast<long>(left % timer::kNsPerSecond)};
    const int got = ppoll(&in, 1, &ts, nullptr);
    // The time left is worked out afresh each turn, so a signal that breaks the wait does not
    // lengthen it.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !(in.revents & POLLIN)) break;
    char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    take(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

}  // namespace

std::optional<int> KeyboardProtocol::start_up_round(std::string& rest,
                                                    std::optional<TerminalSize>* size) {
  struct termios saved {};
  const bool have_tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have_tty) {
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  asked_ = true;
  std::string round(keyboard_protocol::kUtf8Probe);
  if (size != nullptr) round += keyboard_protocol::kSizeProbe;
  round += keyboard_protocol::kQuery;
  round += keyboard_protocol::kUtf8ProbeErase;
  terminal_signals::write_all(round);
  constexpr std::int64_t kRoundWaitNs = 500'000'000;
  const std::int64_t until = monotonic_ns() + kRoundWaitNs;
  // The answers as the decoder reads them (its keys are decoded again later,
  // with the terminal's own key strings).
  KeyDecoderState answers;
  const KeyDecoderSetup plain;
  std::vector<Text> keys;
  KeyDecoderReplies replies;
  // The cursor reports in the order they came: the probe's, then the size's.
  int reports = 0;
  read_answers_until(
      until, [&] { return replies.device_attributes > 0; },
      [&](std::string_view bytes) {
        rest.append(bytes);
        const std::int64_t now = monotonic_ns();
        // A byte at a time, so that two reports in one read are both seen.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          KeyDecoderReplies got;
          decode_key_bytes(answers, plain, bytes.substr(i, 1), now, keys, &got);
          replies.device_attributes += got.device_attributes;
          if (got.cursor_column == 0) continue;
          if (++reports == 1) {
            replies.cursor_column = got.cursor_column;
          } else if (reports == 2 && size != nullptr) {
            *size = TerminalSize{got.cursor_row, got.cursor_column};
          }
        }
      });
  if (have_tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  attributes_seen_ = replies.device_attributes > 0;
  if (replies.cursor_column == 0) return std::nullopt;
  return replies.cursor_column - 1;
}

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
  // Cleared before the write, so that a signal handler running after it does not pop a second
  // time.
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
  if (asked_)
    read_answers_until(
        until, [&] { return attributes_seen_; }, feed);
  // Comes after the wait because a late kitty answer, fed through the decoder, can still push the
  // flags.
  pop();
}

}  // namespace platform
