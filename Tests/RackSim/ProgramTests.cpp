/*
 * Launches the simulator as a separate process and tests it from outside. Its standard output
 * comes back through a pipe: the port is read from there first, then a client connects to that
 * port, and the log line of its request is looked for in the same stream. At the end SIGTERM has
 * to produce an orderly exit.
 */
#include "Scenario.h"
#include "ScriptedClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rkw::sim
{
namespace
{
TEST (RackSimProgram, StartsWithTheDefaultScenarioAndPrintsItsPort)
{
    int pipeFds[2];
    ASSERT_EQ (::pipe (pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    const std::string program = RACKSIM_PROGRAM, scenario = Scenario::defaultPath();
    char* argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> ("--scenario"),
                     const_cast<char*> (scenario.c_str()), const_cast<char*> ("--port"), const_cast<char*> ("0"), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeFds[1]);

    // The parent has closed its own write end by now. With it open, fgets would see no end of file
    // after the child's death and the loops below would hang.
    FILE* out = ::fdopen (pipeFds[0], "r");
    int port = 0;
    char line[512];
    // Lines that do not match leave port at 0 and reading goes on; end of output leaves it at 0
    // too, which the assertion catches.
    while (port == 0 && std::fgets (line, sizeof (line), out) != nullptr)
        std::sscanf (line, "rackweave-racksim listening on 127.0.0.1 port %d", &port);
    ASSERT_GT (port, 0);

    {
        test::ScriptedClient client;
        ASSERT_TRUE (client.connect (port));
        ASSERT_TRUE (client.requestConnection (2, 2));
        EXPECT_TRUE (client.granted());
    }

    // The received envelopes are dumped as a readable log.
    bool logged = false;
    while (! logged && std::fgets (line, sizeof (line), out) != nullptr)
        logged = std::string (line).find ("recv CONN_REQ email \"test@example.com\" inputs 2 outputs 2") != std::string::npos;
    EXPECT_TRUE (logged);

    ::kill (pid, SIGTERM);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    // A process killed by the signal's default action would not count as exited, so the program
    // must handle SIGTERM itself.
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    std::fclose (out);
}
}
}
