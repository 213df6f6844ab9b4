#pragma once

#include <cstddef>
#include <cstdint>

namespace vexmire::test
{

// Counts what the heap sees while it lives, so a test can show that a piece of
// audio-thread code neither allocates nor frees, or how much a thing holds.
// A program that links the test-support library replaces every form of the
// global operator new and delete (plain, array, aligned, nothrow) and, where
// the C library lets a program do so, malloc, calloc, realloc, free,
// posix_memalign, aligned_alloc and memalign: Eigen and C code allocate there,
// not through operator new.
class HeapCounter
{
public:
    enum class Scope
    {
        thisThread, // only the constructing thread, so other threads' work does not count
        wholeProcess, // every thread, for what a whole object graph holds
    };

    explicit HeapCounter (Scope scope = Scope::thisThread);
    ~HeapCounter();

    HeapCounter (const HeapCounter&) = delete;
    HeapCounter& operator= (const HeapCounter&) = delete;

    // Blocks handed out and blocks given back since construction.
    std::size_t allocations() const;
    std::size_t releases() const;
    std::size_t operations() const { return allocations() + releases(); }

    // Bytes handed out less bytes given back since construction, by the sizes
    // the allocator gave the blocks (at least what was asked for).
    std::int64_t bytesHeld() const;

    // False where the C allocation functions cannot be replaced (a sanitizer
    // owns them, or the C library does not allow it): then only operator new
    // and delete are counted.
    static bool seesCAllocations();

private:
    struct Tally
    {
        std::int64_t allocations = 0, releases = 0, bytesAllocated = 0, bytesReleased = 0;
    };

    Tally current() const;

    Scope scope;
    Tally start;
};

} // namespace vexmire::test
