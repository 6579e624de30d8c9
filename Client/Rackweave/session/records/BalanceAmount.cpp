/*
 * Turns a buffer difference in ms into matching sample counts at both rates by moving only whole
 * common periods.
 */
#include "BalanceAmount.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace rkw
{
BalanceAmount BalanceAmount::of (float f, double hostRate, double transmitRate)
{
    BalanceAmount a;
    const auto host = std::llround (hostRate);
    const auto transmit = std::llround (transmitRate);
    if (host <= 0 || transmit <= 0)
        return a;
    const auto common = std::gcd (host, transmit);
    // At 44100 and 48000 Hz the divisor is 300, so a period is 147 host or 160 transmit samples; f
    // = 10 gives k = 220, hence one period.
    const auto hostUnit = host / common;
    const auto transmitUnit = transmit / common;

    const auto k = (long long) (double (f) * hostRate / 1000.0 * 0.5);
    const auto periods = k / hostUnit;   // toward zero
    a.hostSamples = int (periods * hostUnit);
    a.transmitSamples = periods * transmitUnit;
    if (a.transmitSamples != 0)
    {
        const double nudge = a.transmitSamples > 0 ? 1.0e-6 : -1.0e-6;
        a.serverDeltaMs = -(double (a.transmitSamples) + nudge) * 1000.0 / transmitRate;
    }
    return a;
}
}
