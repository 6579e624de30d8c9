#pragma once

#include "ParameterDefinition.h"

#include <cstddef>

namespace rkw
{
// The fixed set of parameter definitions, in creation order.
class ParameterTable
{
public:
    static const ParameterDefinition* begin() noexcept;
    static const ParameterDefinition* end() noexcept;
    static std::size_t size() noexcept;
};
}
