/*
 * Gives decoders the virtual destructor needed for deletion through a base pointer.
 */
#include "BaseDecoder.h"

namespace rkw
{
BaseDecoder::~BaseDecoder() = default;
}
