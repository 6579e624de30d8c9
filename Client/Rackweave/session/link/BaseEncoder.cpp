/*
 * Gives encoders the virtual destructor needed for deletion through a base pointer.
 */
#include "BaseEncoder.h"

namespace rkw
{
BaseEncoder::~BaseEncoder() = default;
}
