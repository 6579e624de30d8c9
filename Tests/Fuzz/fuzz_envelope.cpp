// libFuzzer harness: any payload either fails to decode or decodes into an
// envelope whose encoding is stable from then on.
#include "Envelope.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Invalid UTF-8 is an expected input; keep the runtime's log quiet.
    rkw::setProtocolLogSink ([] (const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::string error;
    auto envelope = rkw::decodeEnvelope (data, size, &error);
    if (envelope == nullptr)
        return 0;

    std::vector<std::uint8_t> first;
    if (! rkw::encodeEnvelope (*envelope, first))
        std::abort();

    auto again = rkw::decodeEnvelope (first.data(), first.size(), &error);
    if (again == nullptr)
        std::abort();

    std::vector<std::uint8_t> second;
    if (! rkw::encodeEnvelope (*again, second) || second != first)
        std::abort();

    return 0;
}
