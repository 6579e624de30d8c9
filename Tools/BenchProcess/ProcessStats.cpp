/*
 * Takes three readings from the Linux kernel, each of which comes back as 0 instead of an error
 * when its source cannot be read at all.
 */
#include "ProcessStats.h"

#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace rkw::bench
{
int ProcessStats::threadCount()
{
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator ("/proc/self/task", ec); ! ec && it != std::filesystem::directory_iterator();
         it.increment (ec))
        ++n;
    return n;
}

std::int64_t ProcessStats::residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    // The second field of statm is the resident size in pages: 1000 pages of 4096 bytes give
    // 4096000.
    statm >> size >> resident;
    return resident * std::int64_t (::sysconf (_SC_PAGESIZE));
}

std::int64_t ProcessStats::threadPageFaults()
{
    rusage usage {};
    if (::getrusage (RUSAGE_THREAD, &usage) != 0)
        return 0;
    return std::int64_t (usage.ru_minflt + usage.ru_majflt);
}
}
