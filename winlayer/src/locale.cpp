// The user's locale as far as the plug-in asks for it: the decimal separator. The C library
// resolves the user's numeric locale from the environment (LC_ALL, then LC_NUMERIC, then LANG);
// every query looks at the environment again, so a changed environment applies to the next one,
// as a change of the regional settings does on Windows.
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "utf.h"
#include "winlayer/testing.h"
#include "winlayer/win32_api.h"

namespace {

// Stands for "the user's locale": no numeric identifier of the C library's locales is needed,
// since every query looks at the environment anyway.
constexpr LCID kUserLocale = LOCALE_USER_DEFAULT;

std::atomic<bool> throwOnNextQuery{false};

// What a locale query throws when a test asked for it.
class LocaleQueryFault : public std::runtime_error {
  public:
    LocaleQueryFault() : std::runtime_error("locale query made to fail by a test") {}
};

void ThrowIfAsked() {
    if (throwOnNextQuery.exchange(false)) throw LocaleQueryFault();
}

// The environment variables the C library resolves the user's numeric locale from ("" with
// newlocale), and where it finds locale data. Equal settings name the same locale.
class LocaleSetting {
  public:
    // The setting as the environment holds it now.
    static LocaleSetting Now() {
        LocaleSetting setting;
        for (int i = 0; i < kCount; ++i) {
            const char* value = getenv(kNames[i]);
            setting.present_[i] = value != nullptr;
            if (value != nullptr) setting.values_[i] = value;
        }
        return setting;
    }
    // Whether the environment still holds this setting; copies nothing, as it runs on every
    // query.
    bool Current() const {
        for (int i = 0; i < kCount; ++i) {
            const char* value = getenv(kNames[i]);
            if ((value != nullptr) != present_[i]) return false;
            if (value != nullptr && values_[i] != value) return false;
        }
        return true;
    }

  private:
    static constexpr int kCount = 4;
    static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"};
    std::string values_[kCount];
    bool present_[kCount] = {};
};

// The user's numeric locale, made once per setting: making one costs as much as a third of a
// small paint, and every number the plug-in parses asks for the separator. Renewed when the
// setting changes; a setting that names no loadable locale is not kept, so each query tries it
// again as it did before. One lock, since device contexts of several threads may parse at once.
class NumericLocaleCache {
  public:
    ~NumericLocaleCache() { Drop(); }

    // The separator of the locale the environment names now, in UTF-8; false when that locale
    // cannot be had.
    bool Radix(std::string* radix) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (locale_ == static_cast<locale_t>(0) || !setting_.Current()) {
            Drop();
            // The setting is read before the locale is made from it: were the environment to
            // change in between, the next query would see the difference and make it again.
            setting_ = LocaleSetting::Now();
            locale_ = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
            if (locale_ == static_cast<locale_t>(0)) return false;
        }
        // Copied while the lock keeps the locale, whose data the answer points into, alive.
        *radix = nl_langinfo_l(RADIXCHAR, locale_);
        return true;
    }

  private:
    void Drop() {
        if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
        locale_ = static_cast<locale_t>(0);
    }
    std::mutex mutex_;
    LocaleSetting setting_;
    locale_t locale_ = static_cast<locale_t>(0);
};

NumericLocaleCache& TheNumericLocale() {
    static NumericLocaleCache cache;
    return cache;
}

// The user's decimal separator, or false when the locale cannot be had.
bool UserDecimalSeparator(std::u16string* separator) {
    std::string radix;
    if (!TheNumericLocale().Radix(&radix)) return false;
    // Bytes in some other character set are not guessed at: the query fails as one for unknown
    // data does.
    return winlayer::Utf8ToUtf16(radix, separator);
}

}  // namespace

LCID WINAPI GetUserDefaultLCID(void) {
    ThrowIfAsked();
    return kUserLocale;
}

int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
    ThrowIfAsked();
    // Only the user's own locale and only the separator are known here; anything else is a
    // query for data this layer does not have.
    if (locale != kUserLocale || type != LOCALE_SDECIMAL) return 0;
    if (size < 0 || (size > 0 && data == nullptr)) return 0;
    std::u16string separator;
    if (!UserDecimalSeparator(&separator)) return 0;
    const int needed = static_cast<int>(separator.size()) + 1;
    // Size 0 asks only for the length, the terminating null included.
    if (size == 0) return needed;
    if (size < needed) return 0;
    separator.copy(data, separator.size());
    data[separator.size()] = u'\0';
    return needed;
}

void WlThrowOnNextLocaleQuery(void) { throwOnNextQuery.store(true); }
