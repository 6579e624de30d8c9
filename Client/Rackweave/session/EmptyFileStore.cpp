/*
 * Turns a file message into one log line naming its id; a null envelope passes silently.
 */
#include "EmptyFileStore.h"

#include "MessageIds.h"

#include <juce_core/juce_core.h>

namespace rkw
{
void EmptyFileStore::handleMessage (const EnvelopePtr& envelope)
{
    if (envelope != nullptr)
        juce::Logger::writeToLog (" cfs mgr, no file store, ignored: " + juce::String (messageIdName (envelope->id())));
}
}
