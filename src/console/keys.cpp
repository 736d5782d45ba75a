#include "console/keys.hpp"

#include <utility>

bool KeyBuffer::push(Text key) {
  if (count_ == kCapacity) {
    ++dropped_;
    return false;
  }
  keys_[(head_ + count_) % kCapacity] = std::move(key);
  ++count_;
  return true;
}

Text KeyBuffer::pop() {
  Text key = std::move(keys_[head_]);
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

void KeyBuffer::clear() {
  head_ = 0;
  count_ = 0;
}
