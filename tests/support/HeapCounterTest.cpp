/*
 * Checks that a HeapCounter sees each form of allocation exactly once when handed out and once
 * when given back, with no net bytes. Also checks that bytesHeld follows live blocks, that realloc
 * counts as a release plus an allocation, that thread scope ignores other threads while process
 * scope sees them, and that counters nest. Every pointer goes through the volatile sink so the
 * compiler cannot drop any allocation.
 */
#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

using vexmire::test::HeapCounter;

// Pointers pass through here so that the compiler keeps every allocation.
void* volatile sink = nullptr;

// Its 64-byte alignment sends new Wide[2] to the aligned operator new wherever 64 exceeds the
// default new alignment.
struct alignas (64) Wide
{
    char bytes[64];
};

struct Form
{
    const char* name;
    bool cLibrary; // counted only where the C functions are replaced
    // Must allocate and release exactly one block; anything more breaks the counts of one below.
    std::function<void()> allocateAndRelease;
};

// Each form hands out one block of at least 100 bytes and gives it back.
const Form forms[] = {
    { "new", false, [] { sink = new char[100]; delete[] static_cast<char*> (sink); } },
    { "operator new", false, [] { sink = ::operator new (100); ::operator delete (sink); } },
    { "sized delete", false, [] { sink = ::operator new (100); ::operator delete (sink, 100); } },
    { "nothrow new", false, [] { sink = new (std::nothrow) char[100]; delete[] static_cast<char*> (sink); } },
    { "nothrow operator new", false, [] { sink = ::operator new (100, std::nothrow); ::operator delete (sink, std::nothrow); } },
    { "aligned new", false, [] { sink = new Wide[2]; delete[] static_cast<Wide*> (sink); } },
    { "aligned operator new", false,
      [] { sink = ::operator new (100, std::align_val_t (64)); ::operator delete (sink, std::align_val_t (64)); } },
    { "aligned nothrow new", false, [] { sink = new (std::nothrow) Wide[2]; delete[] static_cast<Wide*> (sink); } },
    { "aligned nothrow operator new", false,
      [] {
          // The array form of the aligned nothrow pair, so that both the array and scalar variants
          // are exercised.
          sink = ::operator new[] (100, std::align_val_t (64), std::nothrow);
          ::operator delete[] (sink, std::align_val_t (64), std::nothrow);
      } },
    { "malloc", true, [] { sink = std::malloc (100); std::free (sink); } },
    { "calloc", true, [] { sink = std::calloc (10, 10); std::free (sink); } },
    { "realloc of nothing", true, [] { sink = std::realloc (nullptr, 100); std::free (sink); } },
    { "aligned_alloc", true, [] { sink = std::aligned_alloc (64, 128); std::free (sink); } },
#if defined(__GLIBC__)
    { "posix_memalign", true,
      [] {
          void* memory = nullptr;
          if (posix_memalign (&memory, 64, 100) == 0)
              sink = memory;
          std::free (sink);
      } },
    { "memalign", true, [] { sink = memalign (64, 100); std::free (sink); } },
#endif
};

// A fresh counter for each form keeps one form's counts out of the next.
TEST (HeapCounter, countsEveryFormOfAllocationAndItsRelease)
{
    for (const auto& form : forms)
    {
        if (form.cLibrary && ! HeapCounter::seesCAllocations())
            continue;
        HeapCounter heap;
        form.allocateAndRelease();
        EXPECT_EQ (heap.allocations(), 1u) << form.name;
        EXPECT_EQ (heap.releases(), 1u) << form.name;
        EXPECT_EQ (heap.operations(), 2u) << form.name;
        EXPECT_EQ (heap.bytesHeld(), 0) << form.name;
    }
}

// Lower bounds only, since bytes are the allocator's usable sizes, which can exceed the request.
TEST (HeapCounter, bytesHeldFollowTheLiveBlocks)
{
    HeapCounter heap;
    auto* first = new char[1000];
    sink = first;
    EXPECT_GE (heap.bytesHeld(), 1000);
    auto* second = new char[3000];
    sink = second;
    EXPECT_GE (heap.bytesHeld(), 4000);
    delete[] first;
    EXPECT_GE (heap.bytesHeld(), 3000);
    // After the first block goes back, only the second's size (at least 3000) remains.
    EXPECT_LT (heap.bytesHeld(), 4000);
    delete[] second;
    EXPECT_EQ (heap.bytesHeld(), 0);
}

// The first malloc happens before the counter, so only its release, seen through realloc, falls
// within the counter's life.
TEST (HeapCounter, reallocGivesBackTheOldBlockAndHandsOutTheNew)
{
    if (! HeapCounter::seesCAllocations())
        GTEST_SKIP() << "the C allocation functions are not replaceable in this build";
    void* memory = std::malloc (16);
    HeapCounter heap;
    memory = std::realloc (memory, 100000);
    sink = memory;
    EXPECT_EQ (heap.allocations(), 1u);
    EXPECT_EQ (heap.releases(), 1u);
    // Net bytes are the new block's size less the old one's. Example: an old usable size of 24
    // with a new size of 100000 gives 99976, above the bound.
    EXPECT_GE (heap.bytesHeld(), 100000 - 16 - 64);
    std::free (memory);
}

// The counters are built after the thread starts and end before it may leave, so thread start and
// teardown stay outside their lives.
TEST (HeapCounter, threadCounterSeesOnlyItsOwnThreadAndProcessCounterSeesAll)
{
    // Starting a thread allocates, and the thread frees that when it ends:
    // both happen outside the counters' lives.
    std::atomic<bool> go { false }, done { false }, leave { false };
    std::thread other ([&] {
        while (! go.load())
            std::this_thread::yield();
        sink = ::operator new (100);
        ::operator delete (sink);
        done.store (true);
        while (! leave.load())
            std::this_thread::yield();
    });
    {
        HeapCounter mine;
        HeapCounter everyone (HeapCounter::Scope::wholeProcess);
        go.store (true);
        while (! done.load())
            std::this_thread::yield();
        // Every count is read before any EXPECT, whose own work could otherwise add to them.
        const auto seenHere = mine.operations();
        const auto allocations = everyone.allocations(), releases = everyone.releases();
        const auto bytes = everyone.bytesHeld();
        EXPECT_EQ (seenHere, 0u);
        EXPECT_EQ (allocations, 1u);
        EXPECT_EQ (releases, 1u);
        EXPECT_EQ (bytes, 0);
    }
    leave.store (true);
    other.join();
}

// Each counter measures from its own snapshot of the shared tally, so the outer one sees both
// allocations and the inner one sees one.
TEST (HeapCounter, countersNest)
{
    HeapCounter outer;
    sink = ::operator new (10);
    ::operator delete (sink);
    {
        HeapCounter inner;
        sink = ::operator new (10);
        ::operator delete (sink);
        EXPECT_EQ (inner.allocations(), 1u);
    }
    EXPECT_EQ (outer.allocations(), 2u);
}

} // namespace
