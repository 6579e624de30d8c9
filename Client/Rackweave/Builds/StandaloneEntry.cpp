#include "RackweaveApp.h"

// The framework's standalone client asks for the program's application object here.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new RackweaveApp();
}
