// Environment variables a test changes, put back as they were however the test ends.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

class EnvironmentGuard {
  public:
    // Remembers each variable's value, or that it was unset.
    EnvironmentGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
    }
    ~EnvironmentGuard() {
        for (const Saved& variable : saved_) {
            if (variable.wasSet) {
                setenv(variable.name.c_str(), variable.value.c_str(), 1);
            } else {
                unsetenv(variable.name.c_str());
            }
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  private:
    struct Saved {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};
