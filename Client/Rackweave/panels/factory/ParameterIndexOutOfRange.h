#pragma once

#include <stdexcept>
#include <string>

// A panel asked for a control index that its unit's parameter list does not
// have. The panel factory turns exactly this failure into "no panel".
class ParameterIndexOutOfRange : public std::out_of_range
{
public:
    ParameterIndexOutOfRange (int controlIndex, size_t listSize)
        : std::out_of_range ("control index " + std::to_string (controlIndex) + " beyond a parameter list of "
                             + std::to_string (listSize)),
          index (controlIndex)
    {
    }

    const int index;
};
