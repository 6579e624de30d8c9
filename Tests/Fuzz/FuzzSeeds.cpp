// Writes the golden byte table as seed files for the fuzzers:
//   rkw_fuzz_seeds <envelope-corpus-dir> [<frames-corpus-dir>]
// Envelope seeds are the bare payloads; frame seeds wrap each payload in its
// frame behind the piece-size prefix that fuzz_frames reads.
#include "FrameParser.h"
#include "GoldenCases.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace
{
// Keeps letters and digits and turns every other character into '_', so a case named "a b/c" is
// stored as "a_b_c.bin". Case names must still differ after that: two that map to the same name
// share a file, and the later one replaces the earlier.
std::string fileNameFor (const std::string& caseName)
{
    std::string name;
    // The cast matters because std::isalnum is undefined for a negative value, which a plain char
    // may hold.
    for (char c : caseName)
        name += std::isalnum (static_cast<unsigned char> (c)) ? c : '_';
    return name + ".bin";
}

bool writeFile (const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (out);
}

std::string framed (const std::string& payload)
{
    const auto frame = rkw::FrameParser::makeFrame (payload.data(), payload.size());
    return std::string (frame.begin(), frame.end());
}
}

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: rkw_fuzz_seeds <envelope-corpus-dir> [<frames-corpus-dir>]\n";
        return 2;
    }

    const std::filesystem::path envelopeDir = argv[1];
    const std::filesystem::path framesDir = argc > 2 ? std::filesystem::path (argv[2]) : std::filesystem::path();
    // The error code keeps create_directories from throwing. It is not looked at: a folder that
    // could not be made shows up as the first failed write below.
    std::error_code ec;
    std::filesystem::create_directories (envelopeDir, ec);
    if (! framesDir.empty())
        std::filesystem::create_directories (framesDir, ec);

    int written = 0;
    // The leading zero byte announces no piece sizes, so fuzz_frames feeds the joined frames in
    // one go.
    std::string allFrames (1, '\0');
    const auto& cases = rkw::test::goldenCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const std::string payload = rkw::test::bytesFromHex (cases[i].hex);
        const std::string file = fileNameFor (cases[i].name);
        if (! writeFile (envelopeDir / file, payload))
        {
            std::cerr << "cannot write " << (envelopeDir / file) << "\n";
            return 1;
        }
        ++written;

        if (! framesDir.empty())
        {
            // Alternate between whole-input feeding and pieces of 1 and 7 bytes.
            const std::string prefix = i % 2 == 0 ? std::string (1, '\0') : std::string ("\x02\x00\x06", 3);
            // The prefix for odd cases announces two sizes, bytes 0 and 6, each read as the byte
            // plus one. Its explicit length of 3 is needed because the string would otherwise end
            // at the embedded zero.
            if (! writeFile (framesDir / file, prefix + framed (payload)))
            {
                std::cerr << "cannot write " << (framesDir / file) << "\n";
                return 1;
            }
            allFrames += framed (payload);
            ++written;
        }
    }

    if (! framesDir.empty() && writeFile (framesDir / "all_frames.bin", allFrames))
        ++written;

    std::cout << "wrote " << written << " seed files\n";
    return 0;
}
