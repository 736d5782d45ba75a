// Placeholder: the terminal front end lands with its own change.
#include <cstdio>

int main() {
  std::fputs("Error: the terminal front end is not built yet\n", stderr);
  return 1;
}
