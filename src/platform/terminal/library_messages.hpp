// What a library writes on standard error while the game's screen is up
// (libpulse's "ERROR: cannot create wakeup pipe" when no file descriptor is
// free, ALSA's complaint about a card it cannot open, from the game's thread
// or a sound device's) would land on that screen and stay there until the
// next full repaint. Where standard error is the very terminal the game
// draws on (standard output), it points at /dev/null from the moment the
// screen is set up until the terminal is given back; then standard output's
// terminal is standard error again, before the program's own Error line.
// Both calls are made on the game's thread, the only one that writes the
// program's own messages; no other thread ever moves a file descriptor.
#pragma once

namespace platform::library_messages {

// Sends standard error to /dev/null when it is standard output's terminal
// (nothing is changed where it goes elsewhere: a file, a pipe, another
// terminal).
void quiet();

// Standard error is standard output's terminal again, after quiet().
void restore();

}  // namespace platform::library_messages
