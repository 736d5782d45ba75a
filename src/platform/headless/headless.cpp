#include "platform/headless/headless.hpp"

#include <algorithm>
#include <limits>

namespace platform {

Headless::Headless() {
  // Until the game draws, the screen shows blank light grey on black.
  shown_.cells.fill(Cell{32, 7});
}

void Headless::type_at(std::int64_t t_ns, const std::vector<Text>& keys, Pace pace) {
  // Stable insertion keeps keys of equal time in the order they were given.
  auto it = std::upper_bound(timed_.begin(), timed_.end(), t_ns,
                             [](std::int64_t t, const Timed& e) { return t < e.t_ns; });
  timed_.insert(it, Timed{t_ns, keys, pace});
}

void Headless::type_when(ScreenCondition when, const std::vector<Text>& keys, Pace pace) {
  conditional_.push_back(Conditional{std::move(when), keys, pace});
  check_conditions();
}

void Headless::arrive(const std::vector<Text>& keys, Pace pace) {
  std::deque<Text>& to = pace == Pace::kOneByOne ? typist_ : ready_;
  to.insert(to.end(), keys.begin(), keys.end());
}

void Headless::type_when_shown(int row, int col, const Text& text, const std::vector<Text>& keys,
                               Pace pace) {
  type_when(
      [row, col, text](const ScreenBuffer& s) {
        for (std::size_t i = 0; i < text.size(); ++i) {
          const int c = col + static_cast<int>(i);
          if (c > kScreenCols || s.at(row, c).ch != static_cast<unsigned char>(text[i])) {
            return false;
          }
        }
        return true;
      },
      keys, pace);
}

Text Headless::row_text(int row, int from, int to) const {
  Text out;
  for (int col = from; col <= to; ++col) out += static_cast<char>(shown_.at(row, col).ch);
  return out;
}

std::size_t Headless::pending_keys() const {
  std::size_t n = ready_.size() + typist_.size();
  for (const Timed& t : timed_) n += t.keys.size();
  for (const Conditional& c : conditional_) n += c.fired ? 0 : c.keys.size();
  return n;
}

void Headless::present(const ScreenBuffer& screen, const CursorState& cursor) {
  shown_ = screen;
  shown_cursor_ = cursor;
  if (on_present) on_present(shown_, now_);
  check_conditions();
}

void Headless::offer_keys(const std::vector<OfferedKey>& keys) {
  offered_ = keys;
  if (on_offer) on_offer(offered_, now_);
}

void Headless::check_conditions() {
  for (Conditional& c : conditional_) {
    if (!c.fired && c.when(shown_)) {
      c.fired = true;
      arrive(c.keys, c.pace);
    }
  }
  for (HiddenWhen& h : hidden_when_) {
    if (!h.fired && h.when(shown_)) {
      h.fired = true;
      hidden_.push_back(Hidden{now_, now_ + h.duration_ns});
    }
  }
}

void Headless::hide_display(std::int64_t from_ns, std::int64_t until_ns) {
  hidden_.push_back(Hidden{from_ns, until_ns});
}

void Headless::hide_display_when(ScreenCondition when, std::int64_t duration_ns) {
  hidden_when_.push_back(HiddenWhen{std::move(when), duration_ns});
  check_conditions();
}

bool Headless::display_available() {
  for (const Hidden& h : hidden_) {
    if (h.from_ns <= now_ && now_ < h.until_ns) return false;
  }
  return true;
}

std::int64_t Headless::next_display_change() const {
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  for (const Hidden& h : hidden_) {
    if (h.from_ns > now_) next = std::min(next, h.from_ns);
    if (h.until_ns > now_) next = std::min(next, h.until_ns);
  }
  return next;
}

void Headless::interrupt() {
  ended_ = true;
  interrupted_ = true;
  throw Interrupted("interrupted: Ctrl+C while the display was not available");
}

void Headless::take_keys() {
  while (!timed_.empty() && timed_.front().t_ns <= now_) {
    arrive(timed_.front().keys, timed_.front().pace);
    timed_.erase(timed_.begin());
  }
  // Keys that have arrived go to the keyboard buffer at once; what does not
  // fit there is lost. The typist's next key comes once the buffer is empty.
  for (Text& key : ready_) type_key(std::move(key));
  ready_.clear();
  if (keys_waiting() == 0 && !typist_.empty()) {
    Text key = std::move(typist_.front());
    typist_.pop_front();
    type_key(std::move(key));
  }
}

void Headless::advance_to(std::int64_t t_ns) {
  if (t_ns > now_) now_ = t_ns;
  if (now_ > limit_) throw Fault("headless: virtual time limit passed; the script never ended");
}

void Headless::sleep_until(std::int64_t t_ns) {
  // A display that is not available, or comes or goes, ends the sleep at
  // once, as a resize does. A console that keeps sleeping regardless would
  // spin here with the time standing still: fail instead of hanging.
  if (!display_available()) {
    if (++sleeps_while_hidden_ > 1000)
      throw Fault("headless: sleeping while the display is hidden");
    return;
  }
  sleeps_while_hidden_ = 0;
  advance_to(std::min(t_ns, next_display_change()));
}

void Headless::wait_input(std::int64_t t_ns) {
  sleeps_while_hidden_ = 0;  // a console that waits for the display to come back
  ++(t_ns == kNoDeadline ? waits_.untimed : waits_.timed);
  if (!ready_.empty() || !typist_.empty()) return;
  if (t_ns == kNoDeadline) t_ns = now_ + kIdleStepNs;
  if (!timed_.empty() && timed_.front().t_ns < t_ns) t_ns = timed_.front().t_ns;
  advance_to(std::min(t_ns, next_display_change()));
}

void Headless::report_fault(const std::string& message) {
  ended_ = true;
  reported_fault_ = message;
}

void Headless::fatal(const std::string& message) {
  ended_ = true;
  throw Fault(message);
}

}  // namespace platform
