// Where drawing code reads a setting, at the moment it needs it: the preview object answers from
// the latest request's settings, a test from a table of its own.
#pragma once

#include "platform/win32.h"

class SettingReader {
  public:
    // The value of `key`, or empty when the request has none.
    virtual WString Read(const WString& key) const = 0;

  protected:
    ~SettingReader() = default;
};
