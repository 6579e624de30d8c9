#pragma once

#include <google/protobuf/message_lite.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rkw::test
{
// One message as the protocol's documentation gives it on the wire: how to
// build it through the generated accessors, and the bytes it must encode to.
struct GoldenCase
{
    std::string name;
    std::function<std::unique_ptr<google::protobuf::MessageLite>()> build;
    std::string hex;
};

// Envelopes and bodies whose encodings are fixed byte for byte.
const std::vector<GoldenCase>& goldenCases();

// "08 0E" <-> bytes; whitespace in the text is ignored.
std::string bytesFromHex (const std::string& hex);
std::string hexFromBytes (const std::string& bytes);
}
