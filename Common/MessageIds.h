#pragma once

#include <cstdint>
#include <string>

namespace rkw
{
// Log name of a message id: the catalogue name for 0..55 and 64..68 (46 is
// logged as "CFS_SEND_STATE"); anything else, 56..63 included, is
// "UNKNOWN_MSG id: " and the number.
std::string messageIdName (std::int32_t id);

// Whether the session writes "received msg: " for this id. The frequent
// streaming and status ids are never logged; ids outside the catalogue are.
bool isLoggedOnReceipt (std::int32_t id);
}
