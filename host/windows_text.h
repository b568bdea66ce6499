// Text between the host's UTF-8 and Windows: wide strings for the system's calls, and the
// system's own words for an error code. Windows only.
#pragma once

#include <string>

std::wstring WidenUtf8(const std::string& utf8);
std::string NarrowToUtf8(const wchar_t* wide);

// What Windows says about an error code (GetLastError), followed by the code: "The specified
// module could not be found (error 126)". A "%1" in the system's text, the object the message
// is about, becomes `subject`. Just "error N" when the system has no text for it.
std::string WindowsErrorText(unsigned long code, const std::string& subject);
