/*
 * Exits with the child task's result when one was asked for (zero or more); otherwise runs the
 * benchmarks the command line selects.
 */
#include "ChildTask.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    if (const int childResult = vexmire_bench::runChildTaskIfAsked(); childResult >= 0)
        return childResult;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
