// The notice a terminal window smaller than 80 x 25 shows in place of the
// screen: its lines, laid out for the window's width. Each sentence starts a
// line, words wrap to the width, and a size ("80 x 25") never breaks apart.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The notice's lines for a window of `cols` x `rows` (the size it names),
// each at most `cols` characters unless one word is longer; as many lines as
// the text needs (the caller shows those that fit).
std::vector<std::wstring> size_notice_lines(int cols, int rows);

}  // namespace platform
