/*
 * Keeps a registry of named tasks, filled by static initialisers, and lets a parent rerun this
 * same program with an environment variable naming one of them, then read back what the child
 * printed. main() must call runChildTaskIfAsked before anything else: in the child the named task
 * runs instead of the benchmarks, while the parent gets -1 and carries on.
 */
#include "ChildTask.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace vexmire_bench
{
namespace
{
constexpr const char* taskVariable = "VEXMIRE_BENCH_CHILD_TASK";

std::map<std::string, ChildTask>& tasks()
{
    // A function-local static is built on first use, so registration from other files' static
    // initialisers works whatever their order.
    static std::map<std::string, ChildTask> registered;
    return registered;
}
} // namespace

bool registerChildTask (const char* name, ChildTask task)
{
    tasks()[name] = task;
    return true;
}

int runChildTaskIfAsked()
{
    const char* name = std::getenv (taskVariable);
    if (name == nullptr)
        return -1;
    const auto found = tasks().find (name);
    // An unknown name exits with 2, which runInChild then treats as a failure.
    return found == tasks().end() ? 2 : found->second();
}

std::string runInChild (const char* name)
{
#if defined(__linux__)
    // This program's own path: in the shell, /proc/self/exe would be the shell.
    char program[4096];
    const ssize_t length = readlink ("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return {};
    program[length] = '\0';
    std::string quoted = "'";
    for (const char* c = program; *c != '\0'; ++c)
        quoted += *c == '\'' ? std::string ("'\\''") : std::string (1, *c);
    quoted += "'";
    // The name is a plain word.
    const std::string command = std::string (taskVariable) + "=" + name + " " + quoted;
    FILE* child = popen (command.c_str(), "r");
    if (child == nullptr)
        return {};
    std::string output;
    char chunk[256];
    while (std::fgets (chunk, sizeof chunk, child) != nullptr)
        output += chunk;
    // Output is dropped unless the child exited with status 0.
    return pclose (child) == 0 ? output : std::string();
#else
    (void) name;
    return {};
#endif
}

} // namespace vexmire_bench
