#pragma once

#include <cstddef>

namespace vexmire::test
{

// Counts the calls of the global operator new (every form) made on this
// thread while it lives, so a test can show that a piece of audio-thread code
// allocates nothing. The dsp_tests program replaces operator new for this;
// allocations through malloc are not seen.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since construction.
    size_t count() const;

private:
    size_t startCount;
};

} // namespace vexmire::test
