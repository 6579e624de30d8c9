#pragma once
// The VST 2.4 interface through Debian's clean-room FST headers.
#include <pluginterfaces/fst/aeffectx.h>
