// rackweave-racksim: a rack server of our own on loopback.
#include "RackSimulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

namespace
{
void usage()
{
    std::cout << "usage: rackweave-racksim [options]\n"
                 "  --scenario FILE     scenario JSON (default: the committed default scenario)\n"
                 "  --host ADDR         IPv4 address to listen on (default 127.0.0.1)\n"
                 "  --port N            port to listen on; 0 picks a free one (default 0)\n"
                 "  --pacing MODE       realtime or immediate (overrides the scenario)\n"
                 "  --net-delay MS      one-way network delay of both directions\n"
                 "  --net-jitter MS     jitter of that delay (frame order is kept)\n"
                 "  --log FILE          write the log there instead of standard output\n"
                 "  --log-streaming     also log every AUDIO and QUEUE_SIZE envelope received\n"
                 "  --quiet             log only the simulator's own events, not the envelopes received\n";
}

// Accepts the text only when strtod consumed all of it: "12" passes, while "12ms" and an empty
// string are refused.
bool number (const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text, &end);
    return end != text && *end == 0;
}
}

int main (int argc, char** argv)
{
    std::string scenarioPath = rkw::sim::Scenario::defaultPath();
    std::string host = "127.0.0.1", logPath, pacing;
    // A delay of -1 means the option was not given, as the parser refuses negative values. The
    // jitter is passed on only together with a delay.
    double port = 0, netDelay = -1, netJitter = 0;
    bool streaming = false, quiet = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches no branch that takes one, so it
        // ends up reported as unknown.
        const bool hasValue = i + 1 < argc;
        // Does not return: a wrong command line exits with 2, while failures to load, open or
        // listen return 1.
        auto bad = [&] (const std::string& why) {
            std::cerr << "rackweave-racksim: " << why << "\n";
            usage();
            std::exit (2);
        };
        if (a == "--help" || a == "-h")
        {
            usage();
            return 0;
        }
        else if (a == "--scenario" && hasValue)
            scenarioPath = argv[++i];
        else if (a == "--host" && hasValue)
            host = argv[++i];
        else if (a == "--port" && hasValue)
        {
            if (! number (argv[++i], port) || port < 0 || port > 65535)
                bad ("--port needs a number from 0 to 65535");
        }
        else if (a == "--pacing" && hasValue)
        {
            pacing = argv[++i];
            if (pacing != "realtime" && pacing != "immediate")
                bad ("--pacing is realtime or immediate");
        }
        else if (a == "--net-delay" && hasValue)
        {
            if (! number (argv[++i], netDelay) || netDelay < 0)
                bad ("--net-delay needs a number of milliseconds");
        }
        else if (a == "--net-jitter" && hasValue)
        {
            if (! number (argv[++i], netJitter) || netJitter < 0)
                bad ("--net-jitter needs a number of milliseconds");
        }
        else if (a == "--log" && hasValue)
            logPath = argv[++i];
        else if (a == "--log-streaming")
            streaming = true;
        else if (a == "--quiet")
            quiet = true;
        else
            bad ("unknown option " + a);
    }

    rkw::sim::Scenario scenario;
    try
    {
        scenario = rkw::sim::Scenario::fromFile (scenarioPath);
    }
    catch (const std::exception& e)
    {
        std::cerr << "rackweave-racksim: " << e.what() << "\n";
        return 1;
    }

    std::ofstream logFile;
    if (! logPath.empty())
    {
        // Appends, so the lines of earlier runs stay in the file.
        logFile.open (logPath, std::ios::app);
        if (! logFile)
        {
            std::cerr << "rackweave-racksim: cannot write the log file " << logPath << "\n";
            return 1;
        }
    }
    std::ostream& logOut = logPath.empty() ? std::cout : logFile;
    // Guards standard output too: the log may go there while main prints the listening line.
    std::mutex logLock;

    // Signals are taken synchronously below, so block them before any thread starts.
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    // New threads inherit this mask, so a SIGINT or SIGTERM stays pending for sigwait instead of
    // ending the process in some worker thread.
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    rkw::sim::RackSimulator sim (scenario);
    // Captures logOut and logLock by reference. Both are declared before sim and therefore outlive
    // it, so lines logged during its destruction still have a target.
    sim.setLogSink ([&] (const std::string& line) {
        std::lock_guard<std::mutex> g (logLock);
        logOut << line << std::endl;
    });
    sim.setDumpReceived (! quiet, streaming);
    // Without the option, the pacing is left as the simulator took it from the scenario.
    if (! pacing.empty())
        sim.setPacing (pacing == "immediate" ? rkw::sim::RackSimulator::Pacing::immediate
                                             : rkw::sim::RackSimulator::Pacing::realTime);
    if (netDelay >= 0)
        sim.setNetworkEmulation (netDelay, netJitter);

    int bound = 0;
    try
    {
        // A fraction in the port is cut off: 8000.5 becomes 8000. The returned port is the one
        // printed below, which matters when 0 asked for a free one.
        bound = sim.start (int (port), host);
    }
    catch (const std::exception& e)
    {
        std::cerr << "rackweave-racksim: " << e.what() << "\n";
        return 1;
    }
    {
        std::lock_guard<std::mutex> g (logLock);
        // Goes to standard output even when a log file is set, and endl flushes it, so a caller
        // reading through a pipe learns the port at once.
        std::cout << "rackweave-racksim listening on " << host << " port " << bound << std::endl;
    }

    int sig = 0;
    // Blocks the main thread until one of the two signals arrives. stop then runs as ordinary code
    // rather than inside a signal handler, where taking locks or joining threads would not be
    // allowed.
    sigwait (&signals, &sig);
    sim.stop();
    return 0;
}
