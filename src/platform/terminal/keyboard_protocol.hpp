// The start-up query round and the kitty keyboard protocol: once the screen
// is up the terminal is asked for the protocol's flags and for its device
// attributes (every terminal answers the latter, so its answer ends the
// round); a terminal that answers the former gets flag 1 pushed (keys
// without ambiguity, Esc at once), popped again on every way out.
#pragma once

#include <functional>
#include <string_view>

#include "platform/terminal/key_decoder.hpp"

namespace platform {

namespace keyboard_protocol {
inline constexpr std::string_view kQuery =
    "\033[?u\033[c";                                   // its flags, then the device attributes
inline constexpr std::string_view kPush = "\033[>1u";  // flag 1: disambiguate escape codes
inline constexpr std::string_view kPop = "\033[<u";
}  // namespace keyboard_protocol

class KeyboardProtocol {
 public:
  // Sends the query round, once.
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
