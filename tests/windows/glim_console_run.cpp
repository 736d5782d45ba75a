// Runs a program in this console and reports the console's state before and
// after it, for the console front end's test under wine:
//   glim_console_run REPORT PROGRAM [ARGS...]
// writes the program's process id to the file REPORT.pid as soon as it runs,
// and to the file REPORT, once it has ended, the lines
//   before <state>
//   after <state>
//   status <the program's exit status>
// where <state> is the input mode, the output mode, the input and output code
// pages, the cursor's size and visibility, the text attributes and the
// cursor's place of the screen buffer shown. Exits with the program's status.
//   glim_console_run --in REPORT size COLS ROWS | ctrl-c
// from outside that console, what the user does there: the screen buffer
// the console shows now (the program's own) and its window get COLS x ROWS
// cells, as when the console window is resized (a window buffer size event
// for the program); Ctrl+C typed, as the console hands it to a program that
// reads keys as they are pressed.
// (Wine's console in a terminal leaves Ctrl+C to the terminal, whose
// interrupt signal ends every wine process in it.)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string state() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  GetConsoleMode(in, &in_mode);
  GetConsoleMode(out, &out_mode);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(out, &cursor);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(out, &info);
  char line[256];
  std::snprintf(
      line, sizeof line,
      "in_mode=%#lx out_mode=%#lx cp=%u output_cp=%u cursor=%lu,%d attributes=%#x at=%d,%d",
      in_mode, out_mode, GetConsoleCP(), GetConsoleOutputCP(), cursor.dwSize,
      cursor.bVisible ? 1 : 0, info.wAttributes, info.dwCursorPosition.X, info.dwCursorPosition.Y);
  return line;
}

// The command line after the first `skip` arguments, as CreateProcess takes it.
std::wstring rest_of_command_line(int skip) {
  const wchar_t* p = GetCommandLineW();
  for (int i = 0; i < skip; ++i) {
    bool quoted = false;
    while (*p != 0 && (quoted || (*p != L' ' && *p != L'\t'))) {
      if (*p == L'"') quoted = !quoted;
      ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
  }
  return p;
}

std::string pid_file(const char* report) {
  return std::string(report) + ".pid";
}

// Attaches this process to the console of the program that `report` names
// (false, with a line on stderr, when it cannot).
bool attach(const char* report) {
  unsigned long pid = 0;
  std::FILE* f = std::fopen(pid_file(report).c_str(), "r");
  const bool got = f != nullptr && std::fscanf(f, "%lu", &pid) == 1;
  if (f != nullptr) std::fclose(f);
  if (!got) {
    std::fprintf(stderr, "glim_console_run: no process id in %s\n", pid_file(report).c_str());
    return false;
  }
  FreeConsole();
  if (!AttachConsole(pid)) {
    std::fprintf(stderr, "glim_console_run: no console of process %lu (error %lu)\n", pid,
                 GetLastError());
    return false;
  }
  return true;
}

// The screen buffer shown, with its window, COLS x ROWS.
bool resize(int cols, int rows) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return false;
  // The window never larger than its buffer: first the window down to what
  // both sizes allow, then the buffer, then the window to the whole buffer.
  const SMALL_RECT& w = info.srWindow;
  const SMALL_RECT smaller{0, 0, static_cast<SHORT>(std::min(w.Right - w.Left + 1, cols) - 1),
                           static_cast<SHORT>(std::min(w.Bottom - w.Top + 1, rows) - 1)};
  const SMALL_RECT whole{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  return SetConsoleWindowInfo(out, TRUE, &smaller) &&
         SetConsoleScreenBufferSize(out,
                                    COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)}) &&
         SetConsoleWindowInfo(out, TRUE, &whole);
}

// Ctrl+C as the console hands it to a program that reads keys as they are
// pressed (no processed input): the key C with Ctrl held, the character 3.
bool type_ctrl_c() {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD keys[2]{};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = keys[i].Event.KeyEvent;
    k.bKeyDown = i == 0;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = 'C';
    k.wVirtualScanCode = 0x2E;
    k.uChar.UnicodeChar = 3;
    k.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  return WriteConsoleInputW(in, keys, 2, &written) && written == 2;
}

// --in REPORT ACTION...: what the user does to the program's console.
int act(int argc, char** argv) {
  if (!attach(argv[2])) return 1;
  const std::string action = argv[3];
  bool done = false;
  if (action == "size" && argc == 6) {
    done = resize(std::atoi(argv[4]), std::atoi(argv[5]));
  } else if (action == "ctrl-c" && argc == 4) {
    done = type_ctrl_c();
  } else {
    std::fprintf(stderr, "glim_console_run --in: no such action: %s\n", action.c_str());
    return 2;
  }
  if (!done) {
    std::fprintf(stderr, "glim_console_run --in: the console refused %s (error %lu)\n",
                 action.c_str(), GetLastError());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--in") return act(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: glim_console_run REPORT PROGRAM [ARGS...]\n"
                 "       glim_console_run --in REPORT size COLS ROWS | ctrl-c\n");
    return 2;
  }
  // Ctrl+C and Ctrl+Break are the program's to handle: this one waits on.
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
  const std::string before = state();
  std::wstring command = rest_of_command_line(2);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  DWORD status = 255;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                     &child)) {
    if (std::FILE* pid = std::fopen(pid_file(argv[1]).c_str(), "w")) {
      std::fprintf(pid, "%lu\n", child.dwProcessId);
      std::fclose(pid);
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 2;
  std::fprintf(report, "before %s\nafter %s\nstatus %lu\n", before.c_str(), state().c_str(),
               status);
  std::fclose(report);
  return static_cast<int>(status);
}
