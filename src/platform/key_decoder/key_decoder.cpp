// The decoder's timing and state: what is held until more comes or its
// escape delay runs out, the strings skipped and given up (with the keys
// typed into them), and the one entry point, decode_key_bytes.
#include "platform/key_decoder/key_decoder.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/key_decoder/key_steps.hpp"

namespace platform {

namespace {

using namespace key_steps;

// Bytes decoded per step: a flood of input is handled in pieces this big.
constexpr std::size_t kChunk = 4096;

using Skip = KeyDecoderState::Skip;

// The longest a string or sequence already under way is waited for, at the
// least: however short the escape delay, a sequence the terminal sent in
// pieces is put together again.
constexpr std::int64_t kSequenceWaitNs = 25'000'000;
// The most bytes typed into an unfinished string that are kept to be typed
// when it is given up (the keyboard buffer holds 15 keys).
constexpr std::size_t kMaxTypedInString = 64;

std::int64_t sequence_wait(const KeyDecoderSetup& setup) {
  return std::max(setup.escape_delay_ns, kSequenceWaitNs);
}

void apply(const Step& st, KeyDecoderState& state, std::vector<Text>& keys,
           KeyDecoderReplies* replies, std::int64_t began_ns) {
  switch (st.kind) {
    case Kind::kKey:
      keys.push_back(st.key);
      break;
    case Kind::kSkipString:
      state.skip = Skip::kString;
      state.skip_since_ns = began_ns;
      state.typed_in_skip.clear();
      state.string_after_text = true;
      break;
    case Kind::kSkipCsi:
      state.skip = Skip::kCsi;
      state.skip_since_ns = began_ns;
      state.typed_in_skip.clear();
      break;
    case Kind::kKittyReply:
      if (replies) ++replies->kitty_flags;
      break;
    case Kind::kAttributes:
      if (replies) ++replies->device_attributes;
      break;
    case Kind::kCursorReport:
      if (replies) {
        replies->cursor_column = st.column;
        replies->cursor_row = st.row;
      }
      break;
    case Kind::kDrop:
    case Kind::kMore:
      break;
  }
}

// Keeps a byte typed into a string after it began (to be typed if the string
// is given up).
void keep_typed(KeyDecoderState& state, std::string_view bytes, bool later) {
  if (!later) return;
  const std::size_t room =
      kMaxTypedInString - std::min(kMaxTypedInString, state.typed_in_skip.size());
  state.typed_in_skip.append(bytes.substr(0, room));
}

// The end of a string, however it ends: the bytes typed into it after it
// began go to `typed`, to be typed before what follows it.
void end_string(KeyDecoderState& state, std::string& typed) {
  state.skip = Skip::kNone;
  typed.swap(state.typed_in_skip);
  state.typed_in_skip.clear();
}

// Skips bytes of a report being skipped; returns what is left after its end
// (nothing when it goes on past these bytes). `later`: these bytes came after
// the report began. A string that ends hands what was typed into it to
// `typed`.
std::string_view skip_report(KeyDecoderState& state, std::string_view w, bool later,
                             std::string& typed) {
  switch (state.skip) {
    case Skip::kString: {
      // The string ends with BEL, ESC \ or ST (the C1 byte after text, or as
      // UTF-8); an Esc that starts anything else ends it too and starts that.
      for (std::size_t i = 0; i < w.size(); ++i) {
        const auto b = static_cast<unsigned char>(w[i]);
        const bool st = b == kC1St && state.string_after_text;
        const bool st_utf8 =
            b == 0xC2 && i + 1 < w.size() && static_cast<unsigned char>(w[i + 1]) == kC1St;
        if (b == static_cast<unsigned char>(kBel) || st || st_utf8) {
          keep_typed(state, w.substr(0, i), later);
          end_string(state, typed);
          return w.substr(i + (st_utf8 ? 2 : 1));
        }
        if (b == static_cast<unsigned char>(kEsc)) {
          keep_typed(state, w.substr(0, i), later);
          if (i + 1 == w.size()) {
            // An Esc at the end: the string terminator, or a new sequence.
            state.skip = Skip::kStringEsc;
            state.held.assign(1, kEsc);
            return {};
          }
          end_string(state, typed);
          return w[i + 1] == '\\' ? w.substr(i + 2) : w.substr(i);
        }
        state.string_after_text = b < 0x80;
      }
      if (!w.empty() && static_cast<unsigned char>(w.back()) == 0xC2) {
        // Perhaps the first half of a UTF-8 ST: look again with what follows.
        keep_typed(state, w.substr(0, w.size() - 1), later);
        state.held.assign(1, static_cast<char>(0xC2));
        return {};
      }
      keep_typed(state, w, later);
      return {};
    }
    case Skip::kStringEsc:
      // w starts with the held Esc.
      if (w.size() == 1) {
        state.held.assign(1, kEsc);
        return {};
      }
      end_string(state, typed);
      return w[1] == '\\' ? w.substr(2) : w;
    case Skip::kCsi: {
      std::size_t p = 0;
      while (p < w.size() && w[p] >= 0x20 && w[p] <= 0x3F) ++p;
      if (p == w.size()) return {};
      if (w[p] >= 0x40 && w[p] <= 0x7E) ++p;
      state.skip = Skip::kNone;
      return w.substr(p);
    }
    case Skip::kNone:
      break;
  }
  return w;
}

// Decodes bytes to their end as if nothing followed them.
void decode_to_end(KeyDecoderState& state, const KeyDecoderSetup& setup, std::string_view w,
                   std::vector<Text>& keys, KeyDecoderReplies* replies) {
  while (!w.empty()) {
    Step st = parse(w, setup, true);
    if (st.kind == Kind::kMore) st = cut_off(w);
    if (st.kind == Kind::kSkipString || st.kind == Kind::kSkipCsi) return;  // unfinished
    apply(st, state, keys, replies, state.last_byte_ns);
    w.remove_prefix(st.length);
  }
}

// When what is held or skipped is decided if nothing more comes: a lone Esc
// after the escape delay, a sequence under way (an Esc in a string included)
// at least kSequenceWaitNs after its last byte, a string that many after it
// began.
std::optional<std::int64_t> deadline_of(const KeyDecoderState& state,
                                        const KeyDecoderSetup& setup) {
  switch (state.skip) {
    case Skip::kString:
    case Skip::kCsi:
      return state.skip_since_ns + sequence_wait(setup);
    case Skip::kStringEsc:
      // The Esc may be the first half of the terminator: a sequence under way.
      return state.last_byte_ns + sequence_wait(setup);
    case Skip::kNone:
      break;
  }
  if (state.held.empty()) return std::nullopt;
  if (state.held.size() == 1 && state.held[0] == kEsc) {
    return state.last_byte_ns + setup.escape_delay_ns;
  }
  return state.last_byte_ns + sequence_wait(setup);
}

// Decides what is held or skipped, as if nothing followed it: a string given
// up types what was typed into it; what follows it is decoded afresh.
void flush(KeyDecoderState& state, const KeyDecoderSetup& setup, std::vector<Text>& keys,
           KeyDecoderReplies* replies, std::int64_t now_ns) {
  if (state.skip != Skip::kNone) {
    const bool string = state.skip != Skip::kCsi;
    const bool esc_held = state.skip == Skip::kStringEsc;
    state.skip = Skip::kNone;
    std::string typed;
    typed.swap(state.typed_in_skip);
    if (string) decode_to_end(state, setup, typed, keys, replies);
    if (!esc_held) {
      state.held.clear();
      return;
    }
    // The string is over; the Esc after it is an Esc like any other.
    if (now_ns - state.last_byte_ns < setup.escape_delay_ns) return;
  }
  std::string work;
  work.swap(state.held);
  decode_to_end(state, setup, work, keys, replies);
}

}  // namespace

std::int64_t escape_delay_from(const char* escdelay) {
  constexpr std::int64_t kDefaultMs = 25;
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultMs * 1'000'000;
  char* end = nullptr;
  const long ms = std::strtol(escdelay, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultMs * 1'000'000;
  return std::min<std::int64_t>(ms, kMaxEscapeDelayMs) * 1'000'000;
}

void decode_key_bytes(KeyDecoderState& state, const KeyDecoderSetup& setup, std::string_view bytes,
                      std::int64_t now_ns, std::vector<Text>& keys, KeyDecoderReplies* replies) {
  // What is held is decided first when its time has run out, unless these
  // bytes came at the same moment as the last (the rest of one read).
  for (int round = 0; round < 2; ++round) {
    const std::optional<std::int64_t> due = deadline_of(state, setup);
    if (!due || now_ns < *due) break;
    if (!bytes.empty() && now_ns == state.last_byte_ns && state.skip == Skip::kNone) break;
    flush(state, setup, keys, replies, now_ns);
  }
  if (bytes.empty()) return;
  state.last_byte_ns = now_ns;
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kChunk);
    std::string work;
    work.swap(state.held);
    const std::size_t held_length = work.size();
    const std::int64_t held_since = state.held_since_ns;
    work.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    std::string_view w = work;
    while (!w.empty()) {
      if (state.skip != Skip::kNone) {
        // Bytes of a string that began before these came were typed into it,
        // and are typed when it ends, whatever ends it.
        std::string typed;
        w = skip_report(state, w, now_ns > state.skip_since_ns, typed);
        if (!typed.empty()) decode_to_end(state, setup, typed, keys, replies);
        continue;
      }
      const Step st = parse(w, setup, false);
      if (st.kind == Kind::kMore) {
        // Held until more comes; since when, if it came before these bytes.
        const bool from_held = work.size() - w.size() < held_length;
        state.held_since_ns = from_held ? held_since : now_ns;
        state.held.assign(w);
        break;
      }
      const bool from_held = work.size() - w.size() < held_length;
      apply(st, state, keys, replies, from_held ? held_since : now_ns);
      w.remove_prefix(st.length);
    }
  }
}

std::optional<std::int64_t> decode_deadline(const KeyDecoderState& state,
                                            const KeyDecoderSetup& setup) {
  return deadline_of(state, setup);
}

}  // namespace platform
