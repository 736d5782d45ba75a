// Runs a program in this console and reports the console's state before and
// after it, for the console front end's test under wine:
//   glim_console_run REPORT PROGRAM [ARGS...]
// writes to the file REPORT the lines
//   before <state>
//   after <state>
//   status <the program's exit status>
// where <state> is the input mode, the output mode, the input and output code
// pages, the cursor's size and visibility, the text attributes and the
// cursor's place of the screen buffer shown. Exits with the program's status.
#include <windows.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: glim_console_run REPORT PROGRAM [ARGS...]\n");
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
