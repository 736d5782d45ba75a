// Key-to-pixel latency of the game's window on an X server: a key pressed
// through XTest, then the window's pixels read back (XGetImage) until the
// cells it changes show something new. The game must be at its stake prompt
// in square pixels (F12); the key is A, whose stake figure (row 15, columns
// 22-24) changes with every press.
//   glim_window_latency WINDOW-ID PRESSES
// Prints each latency in ms, then median, 90th percentile and worst.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double now_ms() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::vector<unsigned long> grab(Display* d, Window w, int x, int y, int width, int height) {
  std::vector<unsigned long> px;
  XImage* image = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return px;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) px.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: glim_window_latency WINDOW-ID PRESSES\n", stderr);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  int ev = 0, er = 0, major = 0, minor = 0;
  if (d == nullptr || !XTestQueryExtension(d, &ev, &er, &major, &minor)) {
    std::fputs("glim_window_latency: no display with XTest\n", stderr);
    return 1;
  }
  const Window w = std::strtoul(argv[1], nullptr, 0);
  const int presses = std::atoi(argv[2]);
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(d, w, &attrs) == 0) return 1;
  // The picture: 720x400 times the largest whole k, centred (square pixels).
  const int k = std::min(attrs.width / 720, attrs.height / 400);
  if (k < 1) return 1;
  const int x0 = (attrs.width - 720 * k) / 2;
  const int y0 = (attrs.height - 400 * k) / 2;
  const int x = x0 + 21 * 9 * k;   // columns 22..24
  const int y = y0 + 14 * 16 * k;  // row 15
  const int width = 3 * 9 * k;
  const int height = 16 * k;
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  const KeyCode a = XKeysymToKeycode(d, XK_a);
  std::vector<double> ms;
  for (int i = 0; i < presses; ++i) {
    const std::vector<unsigned long> before = grab(d, w, x, y, width, height);
    XTestFakeKeyEvent(d, a, True, CurrentTime);
    XTestFakeKeyEvent(d, a, False, CurrentTime);
    XFlush(d);
    const double t0 = now_ms();
    double t1 = -1;
    while (now_ms() - t0 < 1000) {
      if (grab(d, w, x, y, width, height) != before) {
        t1 = now_ms();
        break;
      }
    }
    if (t1 < 0) {
      std::fprintf(stderr, "glim_window_latency: press %d changed nothing in 1 s\n", i + 1);
      return 1;
    }
    ms.push_back(t1 - t0);
    std::printf("press %d: %.3f ms\n", i + 1, t1 - t0);
    const struct timespec gap = {0, 120'000'000};
    nanosleep(&gap, nullptr);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("key-to-pixel: median %.3f ms, 90th percentile %.3f ms, worst %.3f ms (%d presses)\n",
              sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back(), presses);
  std::printf("goal window key-to-pixel median under 5 ms: %s\n",
              sorted[sorted.size() / 2] < 5.0 ? "met" : "MISSED");
  XCloseDisplay(d);
  return 0;
}
