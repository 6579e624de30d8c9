#pragma once

#include <locale>
#include <string>

namespace rkw::test
{
// Switches the process's C locale (setlocale) and C++ locale
// (std::locale::global) to German, whose decimal separator is a comma, for
// the scope's life, as a host application may do; both are restored after.
// Tools/setup.sh generates the locale; a machine without it leaves the
// locales alone and isActive() false.
class DecimalCommaLocale
{
public:
    static constexpr const char* name = "de_DE.UTF-8";

    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale (const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator= (const DecimalCommaLocale&) = delete;

    bool isActive() const { return active; }

private:
    std::string previousC;
    std::locale previousCpp;
    bool active = false;
};
}
