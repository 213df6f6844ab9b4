/*
 * Replaces the global operator new and delete in every form. Each new form bumps a thread-local
 * count before allocating through malloc or aligned_alloc, and each delete form releases with
 * free. AllocationCounter records the count at construction and reports the growth since then. As
 * a result, several counters can overlap on one thread, and allocations on other threads never
 * enter the count.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{

// Per thread, so that a test thread's count is not disturbed by another.
thread_local size_t allocationsOnThisThread = 0;

void* allocateCounted(size_t size)
{
    ++allocationsOnThisThread;
    // A zero-byte request is raised to one, so a successful new gets its own non-null block;
    // failure throws bad_alloc as the standard throwing form requires.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateCountedAligned(size_t size, std::align_val_t alignment)
{
    ++allocationsOnThisThread;
    const auto alignValue = static_cast<size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment.
    const size_t rounded = ((size == 0 ? 1 : size) + alignValue - 1) / alignValue * alignValue;
    if (void* memory = std::aligned_alloc(alignValue, rounded))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size) { return allocateCounted(size); }
void* operator new[](size_t size) { return allocateCounted(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++allocationsOnThisThread;
    // The nothrow forms count the attempt too, and return null on failure instead of throwing.
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    ++allocationsOnThisThread;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment) { return allocateCountedAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return allocateCountedAligned(size, alignment); }

// free releases memory from both malloc and aligned_alloc, so every delete form shares one release
// path and ignores its size and alignment arguments.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }

namespace vexmire::test
{

AllocationCounter::AllocationCounter() : startCount(allocationsOnThisThread) {}

AllocationCounter::~AllocationCounter() = default;

size_t AllocationCounter::count() const
{
    // The thread's running total minus its value when this counter was built.
    return allocationsOnThisThread - startCount;
}

} // namespace vexmire::test
