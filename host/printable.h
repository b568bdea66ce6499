// User text as the host prints it back: settings, keys, paths and arguments reach the terminal
// only through this, so a stray control byte cannot move the cursor, clear the screen or hide
// what follows it.
#pragma once

#include <string>

// `text` with tab, line feed and carriage return written \t, \n and \r, and every other control
// character (C0, DEL, C1) and every byte that is not part of valid UTF-8 written \xHH, byte by
// byte. All other characters, backslashes included, are kept as they are, so a Windows path
// still reads as written.
std::string Printable(const std::string& text);
