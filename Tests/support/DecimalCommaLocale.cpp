/*
 * Swaps both global locales in the constructor and puts them back in the destructor. If the named
 * locale can't be created, the constructor returns before changing either.
 */
#include "DecimalCommaLocale.h"

#include <clocale>
#include <stdexcept>

namespace rkw::test
{
DecimalCommaLocale::DecimalCommaLocale()
    : previousC (std::setlocale (LC_ALL, nullptr)), previousCpp()
{
    std::locale german;
    try
    {
        german = std::locale (name);
    }
    catch (const std::runtime_error&)
    {
        return;
    }
    std::locale::global (german);
    std::setlocale (LC_ALL, name);
    // Only a locale that really writes a decimal comma tests anything.
    active = std::localeconv()->decimal_point == std::string (",")
             && std::use_facet<std::numpunct<char>> (std::locale()).decimal_point() == ',';
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::locale::global (previousCpp);
    // Comes second because std::locale::global also sets the C locale when its argument has a
    // name.
    std::setlocale (LC_ALL, previousC.c_str());
}
}
