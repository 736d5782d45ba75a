// number_to_text and format_using over any number and any mask. A mask of
// literal characters around one run of "#" gives the number right-aligned in
// the run, or "%", the digits and a blank when they do not fit; any other
// mask, and any text longer than 32767 characters, is the console's "Error"
// fault. A small model written from those rules is checked against the
// console on every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "platform/headless/headless.hpp"

namespace {

// Reads the fuzzer's bytes front to back; past the end it reads zeros.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint64_t bytes(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | byte();
    return v;
  }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return s;
  }
  std::string take(std::size_t n) {
    n = n < size_ - pos_ ? n : size_ - pos_;
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Decimal digits of a magnitude, built digit by digit.
std::string digits_of(unsigned long long m) {
  std::string d;
  do {
    d.insert(d.begin(), static_cast<char>('0' + m % 10));
    m /= 10;
  } while (m != 0);
  return d;
}

std::string signed_digits(long long n) {
  // The magnitude of the most negative number does not fit a long long.
  const unsigned long long m =
      n >= 0 ? static_cast<unsigned long long>(n) : ~static_cast<unsigned long long>(n) + 1;
  return (n < 0 ? "-" : "") + digits_of(m);
}

std::string model_number_to_text(long long n) {
  return (n < 0 ? "" : " ") + signed_digits(n) + " ";
}

// The model's format_using: nothing when the console must fault.
std::optional<std::string> model_format_using(const std::string& mask, long long n) {
  if (mask.size() > 32767) return std::nullopt;
  std::size_t first = 0;
  while (first < mask.size() && mask[first] != '#') ++first;
  if (first == mask.size()) return std::nullopt;
  std::size_t end = first;
  while (end < mask.size() && mask[end] == '#') ++end;
  for (std::size_t i = end; i < mask.size(); ++i) {
    if (mask[i] == '#') return std::nullopt;
  }
  const std::size_t width = end - first;
  const std::string d = signed_digits(n);
  const std::string field =
      d.size() <= width ? std::string(width - d.size(), ' ') + d : "%" + d + " ";
  std::string out = mask.substr(0, first) + field + mask.substr(end);
  if (out.size() > 32767) return std::nullopt;
  return out;
}

std::string shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s.substr(0, 60)) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out + (s.size() > 60 ? "..." : "");
}

[[noreturn]] void fail(const std::string& what, const std::string& mask, long long n) {
  std::fprintf(stderr, "%s: mask of %zu \"%s\", number %lld\n", what.c_str(), mask.size(),
               shown(mask).c_str(), n);
  std::abort();
}

// The number: often small, sometimes one of the extremes, else any 64 bits.
long long number_of(Bytes& in) {
  const std::uint8_t kind = in.byte();
  const std::uint64_t raw = in.bytes(8);
  switch (kind % 8) {
    case 0:
      return std::numeric_limits<long long>::min();
    case 1:
      return std::numeric_limits<long long>::max();
    case 2:
    case 3:
      return static_cast<long long>(raw % 2001) - 1000;
    case 4:
      return static_cast<long long>(static_cast<std::int32_t>(raw));
    default:
      return static_cast<long long>(raw);
  }
}

// The mask: either the literal bytes before a run of "#" (its width from two
// bytes, up to beyond the longest text) and the bytes after it, or any bytes.
std::string mask_of(Bytes& in) {
  const std::uint8_t kind = in.byte();
  if (kind % 4 == 3) return in.rest();
  const std::size_t before = in.byte();
  const std::size_t width = kind % 4 == 0 ? in.bytes(2) : 1 + in.byte() % 24;
  const std::size_t repeat_after = kind & 0x80 ? in.bytes(2) : 0;
  std::string mask = in.take(before);
  for (char& c : mask) {
    if (c == '#') c = '.';
  }
  mask += std::string(width, '#');
  std::string after = in.rest();
  for (char& c : after) {
    if (c == '#') c = ',';
  }
  // A long literal tail, to reach the text limit.
  if (repeat_after > 0 && !after.empty()) {
    const std::string unit = after;
    while (after.size() < repeat_after) after += unit;
  }
  return mask + after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::Headless* headless = nullptr;
  delete headless;
  headless = new platform::Headless();
  console_attach(*headless);

  Bytes in(data, size);
  const long long n = number_of(in);
  const std::string mask = mask_of(in);

  if (number_to_text(n) != model_number_to_text(n)) fail("number_to_text differs", "", n);

  const std::optional<std::string> want = model_format_using(mask, n);
  try {
    const Text got = format_using(mask, n);
    if (!want) fail("format_using gave a text where the console must fault", mask, n);
    if (got != *want) fail("format_using gave \"" + shown(got) + "\"", mask, n);
  } catch (const platform::Fault& f) {
    if (want) fail(std::string("format_using faulted: ") + f.what(), mask, n);
    if (std::strncmp(f.what(), "Error", 5) != 0) fail("a fault without \"Error\"", mask, n);
  }
  return 0;
}
