// The start-up query round and the kitty keyboard protocol: once the screen
// is up the terminal is asked for the protocol's flags and for its device
// attributes (every terminal answers the latter, so its answer ends the
// round); a terminal that answers the former gets flag 1 pushed (keys
// without ambiguity, Esc at once), popped again on every way out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder/key_decoder.hpp"
#include "platform/terminal/screen_size.hpp"

namespace platform {

namespace keyboard_protocol {
inline constexpr std::string_view kQuery =
    "\033[?u\033[c";                                   // its flags, then the device attributes
inline constexpr std::string_view kPush = "\033[>1u";  // flag 1: disambiguate escape codes
inline constexpr std::string_view kPop = "\033[<u";
// At the start of the line: a two-byte UTF-8 character (e acute), then where
// the cursor stands; a UTF-8 terminal has moved it one column, an 8-bit one
// two. Then the line is cleared again.
inline constexpr std::string_view kUtf8Probe = "\r\xC3\xA9\033[6n";
inline constexpr std::string_view kUtf8ProbeErase = "\r\033[K";
// The size of a terminal that does not tell the kernel: the cursor saved,
// moved as far down and right as it goes, its place asked, and put back.
inline constexpr std::string_view kSizeProbe = "\0337\033[32767;32767H\033[6n\0338";
}  // namespace keyboard_protocol

class KeyboardProtocol {
 public:
  // The start-up query round, before curses starts (the tty in raw mode
  // meanwhile): the UTF-8 probe, the protocol's flags and the device
  // attributes, whose answer ends the round (or half a second). Gives the
  // columns the probe's character took (nothing without an answer) and
  // leaves every byte read in `rest` (the answers, keys typed meanwhile), to
  // be decoded once the game's screen is up: the terminal's decoder takes the
  // answers there as replies again.
  // With `size`, where the kernel knows no size, the round also moves the
  // cursor as far as it goes and asks where it stands: the terminal's size,
  // in `size` where it answered.
  std::optional<int> start_up_round(std::string& rest, std::optional<TerminalSize>* size = nullptr);
  // Sends the query round, once (where the start-up round has not).
  void ask();
  // What the decoder found among the input: the answers to the queries.
  void on_replies(const KeyDecoderReplies& replies);
  // Pushes flag 1 when the terminal has answered and it is not pushed yet.
  void push();
  // Pops the flags when they are pushed.
  void pop();
  // Before giving the terminal back: lets the answers to the queries arrive
  // (so that they do not reach the shell), handing the bytes read to `feed`,
  // then pops the flags.
  void finish(const std::function<void(std::string_view)>& feed);

 private:
  bool asked_ = false;
  bool answered_ = false;
  bool pushed_ = false;
  bool attributes_seen_ = false;
};

}  // namespace platform
