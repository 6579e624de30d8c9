// Runs a fuzz harness over stored inputs without libFuzzer, so that every
// build replays the regression inputs as an ordinary test:
//   <harness>_replay <file-or-folder>...
// Any broken property aborts the program.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

// Checks every argument before the harness is started, so a mistyped path ends with code 2 and
// nothing replayed. Folders are read one level deep.
int main (int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path path (argv[i]);
        if (fs::is_directory (path))
        {
            for (const auto& entry : fs::directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());
        }
        else if (fs::is_regular_file (path))
            files.push_back (path);
        else
        {
            std::fprintf (stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    // An empty corpus is a failure, as a test that replayed nothing would otherwise pass.
    if (files.empty())
    {
        std::fprintf (stderr, "no inputs to replay\n");
        return 2;
    }
    // Directory order is unspecified, and a harness may keep objects from one input to the next,
    // so a fixed order makes a failure repeatable.
    std::sort (files.begin(), files.end());

    LLVMFuzzerInitialize (&argc, &argv);
    for (const auto& file : files)
    {
        std::ifstream in (file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::printf ("replaying %s (%zu bytes)\n", file.filename().string().c_str(), bytes.size());
        // std::abort need not flush stdio, so without this the name of the failing input could be
        // lost.
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }
    std::printf ("replayed %zu inputs\n", files.size());
    return 0;
}
