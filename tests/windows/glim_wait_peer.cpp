// The Windows benchmark's peer at rest: a window titled "glim_wait_peer" whose
// thread only waits in GetMessage, with no timer of its own, until it is
// closed. With --track-leave it asks for WM_MOUSELEAVE each time the pointer
// moves over it, as SDL's window does (TrackMouseEvent with TME_LEAVE), so that
// what a wait costs under wine with the pointer over the window can be told
// apart from what the game's own code costs.
//   glim_wait_peer [--track-leave]
#include <windows.h>

#include <cstring>

namespace {

bool g_track_leave = false;
bool g_tracked = false;

LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (g_track_leave && !g_tracked) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
        g_tracked = TrackMouseEvent(&track) != 0;
      }
      break;
    case WM_MOUSELEAVE:
      g_tracked = false;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main(int argc, char** argv) {
  g_track_leave = argc > 1 && std::strcmp(argv[1], "--track-leave") == 0;
  WNDCLASSW kind{};
  kind.lpfnWndProc = on_message;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  kind.lpszClassName = L"glim_wait_peer";
  if (RegisterClassW(&kind) == 0) return 1;
  HWND window =
      CreateWindowW(L"glim_wait_peer", L"glim_wait_peer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                    CW_USEDEFAULT, 640, 480, nullptr, nullptr, kind.hInstance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
