// The headless platform: virtual time, scripted keys, a readable screen.
// A delay advances the virtual clock at once, an empty key poll advances it
// by a small step at most, so a whole game plays in milliseconds, the same
// every run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/port.hpp"
#include "console/timer.hpp"

namespace platform {

class Headless final : public Platform {
 public:
  // A condition on the presented screen.
  using ScreenCondition = std::function<bool(const ScreenBuffer&)>;

  Headless();

  // How scripted keys arrive: all at once, as a burst or a paste would (what
  // does not fit the console's 15-key buffer is lost), or one by one, each
  // once the buffer is empty, as a typist slower than the game types.
  enum class Pace { kAtOnce, kOneByOne };

  // Keys arrive at virtual time t (nanoseconds), in the order given.
  void type_at(std::int64_t t_ns, const std::vector<Text>& keys, Pace pace = Pace::kAtOnce);
  // Keys arrive now.
  void type(const std::vector<Text>& keys, Pace pace = Pace::kAtOnce) { type_at(now_, keys, pace); }
  // Keys arrive once a presented screen satisfies `when` (checked in the
  // order the conditions were added; one condition fires at most once).
  void type_when(ScreenCondition when, const std::vector<Text>& keys, Pace pace = Pace::kAtOnce);
  // Keys arrive once `text` (code page 437 bytes) stands at row, col.
  void type_when_shown(int row, int col, const Text& text, const std::vector<Text>& keys,
                       Pace pace = Pace::kAtOnce);

  // The last presented screen and cursor.
  const ScreenBuffer& screen() const { return shown_; }
  const CursorState& cursor() const { return shown_cursor_; }
  // The characters of a row (1..25), columns from..to, as code page 437 bytes.
  Text row_text(int row, int from = 1, int to = kScreenCols) const;
  // Called after every present, for tests that watch the screen unfold.
  std::function<void(const ScreenBuffer&, std::int64_t now_ns)> on_present;
  // The keys the console last offered (as buttons would show them), and a
  // call after every new offer, for tests of which screen offers which keys.
  const std::vector<OfferedKey>& offered() const { return offered_; }
  std::function<void(const std::vector<OfferedKey>&, std::int64_t now_ns)> on_offer;
  // A call for every sentence the console announces, with the screen it
  // describes as screen().
  std::function<void(const Text&, std::int64_t now_ns)> on_announce;

  // Virtual time. Passing `limit_ns` throws Fault: a script that never ends
  // the program fails instead of hanging.
  void set_time_limit(std::int64_t limit_ns) { limit_ = limit_ns; }
  void set_time_of_day(std::int64_t ns) { time_of_day_ = ns; }
  bool ended() const { return ended_; }
  // The message of the last fault reported, empty before one.
  const std::string& reported_fault() const { return reported_fault_; }
  // Keys scripted but not yet delivered.
  std::size_t pending_keys() const;

  // The display cannot show the game from virtual time `from_ns` until
  // `until_ns` (as a terminal window too small for 80 x 25): the console
  // holds the game meanwhile.
  void hide_display(std::int64_t from_ns, std::int64_t until_ns);
  // The same for `duration_ns` from the first present that satisfies `when`.
  void hide_display_when(ScreenCondition when, std::int64_t duration_ns);
  // Whether Ctrl+C ended the program while the display was hidden.
  bool interrupted() const { return interrupted_; }

  // The waits for input the console asked for: with a deadline (a real
  // platform wakes then, key or not) and without one (it sleeps until a key
  // or a change of the display). A wait without one advances the virtual
  // clock by kIdleStepNs at most (to a scripted key or display change that
  // comes sooner), so a test's loop of idle polls still sees time go.
  struct Waits {
    int timed = 0;
    int untimed = 0;
  };
  const Waits& waits() const { return waits_; }
  static constexpr std::int64_t kIdleStepNs = 25'000'000;

  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  void offer_keys(const std::vector<OfferedKey>& keys) override;
  void announce(const Text& sentence) override {
    if (on_announce) on_announce(sentence, now_);
  }
  void take_keys() override;
  std::int64_t now_ns() override { return now_; }
  void sleep_until(std::int64_t t_ns) override;
  void wait_input(std::int64_t t_ns) override;
  std::int64_t time_of_day_ns() override { return time_of_day_ + now_; }
  bool display_available() override;
  // Ends like fatal, with Interrupted.
  [[noreturn]] void interrupt() override;
  void shutdown() override { ended_ = true; }
  void report_fault(const std::string& message) override;
  [[noreturn]] void fatal(const std::string& message) override;

 private:
  struct Timed {
    std::int64_t t_ns;
    std::vector<Text> keys;
    Pace pace;
  };
  struct Conditional {
    ScreenCondition when;
    std::vector<Text> keys;
    Pace pace;
    bool fired = false;
  };
  void arrive(const std::vector<Text>& keys, Pace pace);
  struct Hidden {
    std::int64_t from_ns;
    std::int64_t until_ns;
  };
  struct HiddenWhen {
    ScreenCondition when;
    std::int64_t duration_ns;
    bool fired = false;
  };
  void advance_to(std::int64_t t_ns);
  void check_conditions();
  // The first moment after now at which the display comes or goes.
  std::int64_t next_display_change() const;

  std::int64_t now_ = timer::kNsPerSecond;  // virtual boot time
  std::int64_t limit_ = 48LL * 3600 * timer::kNsPerSecond;
  std::int64_t time_of_day_ = 12LL * 3600 * timer::kNsPerSecond;
  std::vector<Timed> timed_;
  std::vector<Conditional> conditional_;
  std::deque<Text> ready_;   // arrived, for the console's buffer
  std::deque<Text> typist_;  // typed one by one, not yet arrived
  ScreenBuffer shown_;
  CursorState shown_cursor_;
  std::vector<OfferedKey> offered_;
  bool ended_ = false;
  bool interrupted_ = false;
  int sleeps_while_hidden_ = 0;
  std::vector<Hidden> hidden_;
  std::vector<HiddenWhen> hidden_when_;
  std::string reported_fault_;
  Waits waits_;
};

}  // namespace platform
