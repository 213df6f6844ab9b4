#pragma once

// Benchmarks that must measure a fresh process (nothing built, no page touched
// yet) run a task in a new copy of this program: the parent starts it with
// runInChild() and the child's main() runs the task instead of the benchmarks.

#include <string>

namespace vexmire_bench
{

// A task prints its result on standard output; it returns the exit code.
using ChildTask = int (*)();

// Call from a static initialiser; name is a plain word.
bool registerChildTask (const char* name, ChildTask task);

// In main(), before anything else: runs the task the environment names and
// returns its exit code, or returns -1 when this process is no child.
int runChildTaskIfAsked();

// Runs task name in a new process of this program and returns what it
// printed; empty when it could not be started or failed.
std::string runInChild (const char* name);

} // namespace vexmire_bench
