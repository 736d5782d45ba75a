// Numbers as text, "#" masks and the text operations.
#include <cstddef>
#include <limits>
#include <string>

#include "console/console.hpp"

namespace {

void check_count(long long n, const char* what) {
  if (n < 0 || n > kMaxTextLength) {
    console_fault(std::string(what) + " " + std::to_string(n) + " outside 0.." +
                  std::to_string(kMaxTextLength));
  }
}

// Every text is at most 32767 characters long, the texts this console makes
// included: a longer one is out of room.
void check_text(const Text& t, const char* what) {
  if (t.size() > static_cast<std::size_t>(kMaxTextLength)) {
    console_fault(std::string(what) + " of " + std::to_string(t.size()) +
                  " characters is longer than " + std::to_string(kMaxTextLength));
  }
}

void check_code(int code) {
  if (code < 0 || code > 255) {
    console_fault("character code " + std::to_string(code) + " outside 0..255");
  }
}

// The decimal digits of |n| without leading zeros; 0 gives "0".
std::string magnitude_digits(long long n) {
  // Negating in unsigned arithmetic keeps the lowest long long in range: its magnitude,
  // 9223372036854775808, has no signed counterpart.
  unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
  return std::to_string(m);
}

}  // namespace

Text number_to_text(long long n) {
  // The first character holds the sign or a space, and a space always follows the digits: 5 gives
  // " 5 ", -5 gives "-5 ".
  Text text(1, n < 0 ? '-' : ' ');
  text.append(magnitude_digits(n)).append(1, ' ');
  return text;
}

Text format_using(const Text& mask, long long n) {
  check_text(mask, "format mask");
  const std::size_t first = mask.find('#');
  if (first == Text::npos) console_fault("format mask \"" + mask + "\" has no # field");
  const std::size_t last = mask.find_first_not_of('#', first);
  const std::size_t end = last == Text::npos ? mask.size() : last;
  // The search starts just past the first run of #, so "## #" is refused while "###" passes.
  if (mask.find('#', end) != Text::npos) {
    console_fault("format mask \"" + mask + "\" has more than one # field");
  }
  const std::size_t width = end - first;
  std::string digits = n < 0 ? "-" : "";
  digits.append(magnitude_digits(n));
  std::string field;
  // The minus sign takes up width too. In "###", 7 becomes "  7" and -12 fits exactly, but 1234
  // becomes "%1234 ", which widens the result beyond the mask.
  if (digits.size() <= width) {
    field = std::string(width - digits.size(), ' ') + digits;
  } else {
    field = "%" + digits + " ";
  }
  Text out = mask.substr(0, first) + field + mask.substr(end);
  check_text(out, "formatted text");
  return out;
}

Text text_spaces(int n) {
  // Checked before the cast, since a negative n would turn into a huge size_t.
  check_count(n, "count of spaces");
  return Text(static_cast<std::size_t>(n), ' ');
}

Text text_repeat(int n, int code) {
  check_count(n, "repeat count");
  check_code(code);
  return Text(static_cast<std::size_t>(n), static_cast<char>(code));
}

Text text_mid(const Text& s, int start, int len) {
  check_text(s, "text");
  if (start < 1) console_fault("text_mid start " + std::to_string(start) + " below 1");
  if (len < 0) console_fault("text_mid length " + std::to_string(len) + " below 0");
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  // Positions count from 1. A start past the end gives the empty text, where substr could throw; a
  // len reaching past the end is cut short by substr.
  if (from >= s.size()) return Text();
  return s.substr(from, static_cast<std::size_t>(len));
}

Text text_upper(const Text& s) {
  check_text(s, "text");
  Text out = s;
  for (char& c : out) {
    // Only a to z change; accented letters and other codes above 127 stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

Text text_char(int code) {
  check_code(code);
  return Text(1, static_cast<char>(code));
}

int text_code(const Text& s) {
  check_text(s, "text");
  if (s.empty()) console_fault("text_code of the empty text");
  // Through unsigned char, codes above 127 come out as 128..255 even where char is signed.
  return static_cast<unsigned char>(s[0]);
}

long long text_value(const Text& s) {
  check_text(s, "text");
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
  bool negative = false;
  // At most one sign is taken, with digits directly after it: "-12x" gives -12, while "- 5" and
  // "abc" give 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Accumulate the magnitude unsigned; a number beyond the range of the
  // result gives the nearest value the result can hold.
  const unsigned long long limit =
      negative ? 0ULL - static_cast<unsigned long long>(std::numeric_limits<long long>::min())
               : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  unsigned long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(s[i] - '0');
    // Comparing before multiplying avoids wraparound. With the positive limit 9223372036854775807,
    // a value of 922337203685477580 accepts the digit 7 but saturates on 8, and further digits
    // leave it at the limit.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<long long>(value);
  // A magnitude at the negative limit, 2^63, does not fit in long long, so the minimum is returned
  // without negating.
  return value == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(value);
}

int text_length(const Text& s) {
  check_text(s, "text");
  return static_cast<int>(s.size());
}
