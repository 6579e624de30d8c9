#include "RadioGroupIds.h"

#include <algorithm>

int RadioGroupIds::forGroup (int n)
{
    // Limited so that the sum can neither wrap nor reach 0.
    return first + std::clamp (n, 0, maxGroups - 1);
}
