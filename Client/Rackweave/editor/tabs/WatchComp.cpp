/*
 * A refresh leaves the list as it is, whatever session is passed.
 */
#include "WatchComp.h"

void WatchComp::refreshStatus (rkw::Session&)
{
}
