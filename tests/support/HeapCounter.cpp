/*
 * Replaces every global operator new and delete and, on glibc without a sanitizer, malloc, calloc,
 * realloc, free and the aligned C functions, so that each block passes through counted or release.
 * While any HeapCounter lives, those add the allocator's own size of the block to a per-thread
 * tally, to process-wide atomics, or to both, depending on which kinds of counter are alive. A
 * HeapCounter registers itself by raising threadCounters or processCounters, then snapshots the
 * current totals. Its queries subtract that snapshot from the totals, and its destructor lowers
 * the count again. When no counter lives, each call costs one thread-local read and one relaxed
 * atomic load.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer runtimes supply their own malloc and free, so under them only operator new and delete
// are replaced.
#define VEXMIRE_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VEXMIRE_SANITIZED_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && ! defined(VEXMIRE_SANITIZED_ALLOCATOR)
// glibc lets a program define the C allocation functions; its own ones stay
// reachable under these names.
#define VEXMIRE_REPLACES_C_ALLOCATION 1
#include <malloc.h>
// glibc's own entry points, which the replacements below call so that they never recurse into
// themselves.
extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* memory, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* memory);
}
#elif defined(_WIN32)
#include <malloc.h>
#elif defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

// Thread-locals of trivial types live in the thread's static block: reading
// them inside malloc allocates nothing.
#if defined(__GNUC__) && ! defined(_WIN32)
#define VEXMIRE_STATIC_TLS __attribute__ ((tls_model ("initial-exec")))
#else
#define VEXMIRE_STATIC_TLS
#endif

namespace
{

// Kept trivial so that the thread-local below can use the static TLS model, and reading it inside
// malloc does not allocate.
struct ThreadTally
{
    // Running totals for this thread. They are never reset, so each counter measures against its
    // own snapshot, and nested counters work.
    std::int64_t allocations, releases, bytesAllocated, bytesReleased;
};

// Number of live thread-scope counters on this thread. Nothing is added to the tally while it is
// zero.
thread_local int threadCounters VEXMIRE_STATIC_TLS = 0;
thread_local ThreadTally threadTally VEXMIRE_STATIC_TLS = {};

// Number of live whole-process counters. Relaxed loads are enough because only the zero test
// matters on the hot path.
std::atomic<int> processCounters { 0 };
std::atomic<std::int64_t> processAllocations { 0 }, processReleases { 0 };
std::atomic<std::int64_t> processBytesAllocated { 0 }, processBytesReleased { 0 };

// A block can land in both the thread tally and the process totals when both kinds of counter are
// alive, and each counter reads only its own.
void noteAllocation (std::size_t bytes) noexcept
{
    if (threadCounters > 0)
    {
        ++threadTally.allocations;
        threadTally.bytesAllocated += (std::int64_t) bytes;
    }
    if (processCounters.load (std::memory_order_relaxed) > 0)
    {
        processAllocations.fetch_add (1, std::memory_order_relaxed);
        processBytesAllocated.fetch_add ((std::int64_t) bytes, std::memory_order_relaxed);
    }
}

void noteRelease (std::size_t bytes) noexcept
{
    if (threadCounters > 0)
    {
        ++threadTally.releases;
        threadTally.bytesReleased += (std::int64_t) bytes;
    }
    if (processCounters.load (std::memory_order_relaxed) > 0)
    {
        processReleases.fetch_add (1, std::memory_order_relaxed);
        processBytesReleased.fetch_add ((std::int64_t) bytes, std::memory_order_relaxed);
    }
}

// Checked before blockSize so that the size is only asked for while something is counting.
bool anyCounter() noexcept
{
    return threadCounters > 0 || processCounters.load (std::memory_order_relaxed) > 0;
}

// The allocator's own size of a block; only asked while something counts.
std::size_t blockSize (void* memory) noexcept
{
#if defined(_WIN32)
    // All three return the usable size, which can exceed the request, so byte figures are at least
    // what was asked for.
    return _msize (memory);
#elif defined(__APPLE__)
    return malloc_size (memory);
#else
    return malloc_usable_size (memory);
#endif
}

// What operator new and delete hand out and take back: the C library's own
// allocator, so that a block is counted once even where malloc is replaced too.
void* rawAllocate (std::size_t size) noexcept
{
#if defined(VEXMIRE_REPLACES_C_ALLOCATION)
    // Bypasses the replaced malloc below. Otherwise one operator new would count twice, once here
    // and once in malloc.
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void rawRelease (void* memory) noexcept
{
#if defined(VEXMIRE_REPLACES_C_ALLOCATION)
    __libc_free (memory);
#else
    std::free (memory);
#endif
}

// Where a block comes from decides how its size is read and how it is freed, so rawReleaseAligned
// and alignedBlockSize mirror this branch.
void* rawAllocateAligned (std::size_t size, std::size_t alignment) noexcept
{
#if defined(VEXMIRE_REPLACES_C_ALLOCATION)
    return __libc_memalign (alignment, size);
#elif defined(_WIN32)
    // Over malloc, with the block's own address kept just below the aligned
    // one, so that its size can be asked for when it is given back (MinGW
    // has no _aligned_msize).
    void* block = std::malloc (size + alignment + sizeof (void*));
    if (block == nullptr)
        return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t> (block) + sizeof (void*);
    // Example with 8-byte pointers: block at 0x1000 and alignment 64 give first 0x1008, rounded up
    // to 0x1040. The original address is stored at 0x1038, and the extra alignment + 8 bytes cover
    // the shift.
    auto** aligned = reinterpret_cast<void**> ((first + alignment - 1) / alignment * alignment);
    aligned[-1] = block;
    return aligned;
#else
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
#endif
}

// On Windows the aligned pointer is not the start of the malloc block, so the saved original is
// freed instead.
void rawReleaseAligned (void* memory) noexcept
{
#if defined(_WIN32)
    std::free (static_cast<void**> (memory)[-1]);
#else
    rawRelease (memory);
#endif
}

std::size_t alignedBlockSize (void* memory) noexcept
{
#if defined(_WIN32)
    return blockSize (static_cast<void**> (memory)[-1]);
#else
    return blockSize (memory);
#endif
}

// Failed allocations (null) are not counted.
void* counted (void* memory) noexcept
{
    if (memory != nullptr && anyCounter())
        noteAllocation (blockSize (memory));
    return memory;
}

void* countedAligned (void* memory) noexcept
{
    if (memory != nullptr && anyCounter())
        noteAllocation (alignedBlockSize (memory));
    return memory;
}

// Deleting null is a no-op and is not counted. The size is read before the block goes back, while
// it can still be asked.
void release (void* memory) noexcept
{
    if (memory == nullptr)
        return;
    if (anyCounter())
        noteRelease (blockSize (memory));
    rawRelease (memory);
}

void releaseAligned (void* memory) noexcept
{
    if (memory == nullptr)
        return;
    if (anyCounter())
        noteRelease (alignedBlockSize (memory));
    rawReleaseAligned (memory);
}

// A zero-byte request asks for 1 byte, so each new gets a distinct non-null pointer. Throwing
// forms turn a null result into bad_alloc.
void* newBlock (std::size_t size)
{
    if (void* memory = counted (rawAllocate (size == 0 ? 1 : size)))
        return memory;
    throw std::bad_alloc();
}

void* newAlignedBlock (std::size_t size, std::align_val_t alignment)
{
    if (void* memory = countedAligned (rawAllocateAligned (size == 0 ? 1 : size, (std::size_t) alignment)))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new (std::size_t size) { return newBlock (size); }
void* operator new[] (std::size_t size) { return newBlock (size); }
// Nothrow forms share the allocation path but hand back null instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return counted (rawAllocate (size == 0 ? 1 : size)); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return counted (rawAllocate (size == 0 ? 1 : size)); }
void* operator new (std::size_t size, std::align_val_t alignment) { return newAlignedBlock (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return newAlignedBlock (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedAligned (rawAllocateAligned (size == 0 ? 1 : size, (std::size_t) alignment));
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedAligned (rawAllocateAligned (size == 0 ? 1 : size, (std::size_t) alignment));
}

// Sized deletes ignore the caller's size. release reads the allocator's size, the same figure
// counted at allocation, so an allocate-and-release pair nets zero bytes.
void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { release (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { release (memory); }
// Aligned deletes must take releaseAligned, since on Windows the pointer is offset from the malloc
// block.
void operator delete (void* memory, std::align_val_t) noexcept { releaseAligned (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { releaseAligned (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { releaseAligned (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { releaseAligned (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (memory); }

#if defined(VEXMIRE_REPLACES_C_ALLOCATION)
extern "C"
{
    // Blocks from operator new come straight from __libc_malloc, so they are not counted again
    // here.
    void* malloc (std::size_t size) { return counted (__libc_malloc (size)); }
    void* calloc (std::size_t count, std::size_t size) { return counted (__libc_calloc (count, size)); }
    // Counted as one release and one allocation even when glibc resizes in place.
    void* realloc (void* memory, std::size_t size)
    {
        // A moved or resized block: the old one given back, a new one handed out.
        if (memory != nullptr && anyCounter())
            noteRelease (blockSize (memory));
        return counted (__libc_realloc (memory, size));
    }
    // Shares release with operator delete; both end in __libc_free.
    void free (void* memory) { release (memory); }
    void* memalign (std::size_t alignment, std::size_t size) { return counted (__libc_memalign (alignment, size)); }
    // Served by memalign.
    void* aligned_alloc (std::size_t alignment, std::size_t size) { return counted (__libc_memalign (alignment, size)); }
    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // The alignment must be a power of two no smaller than a pointer. On 64-bit, 4 fails the
        // first test, and 48 fails the second because 48 & 47 is 32.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        void* memory = counted (__libc_memalign (alignment, size));
        if (memory == nullptr)
            return 12; // ENOMEM
        *result = memory;
        return 0;
    }
}
#endif

namespace vexmire::test
{

// Registers before taking the snapshot, so every block handed out after the snapshot is seen.
HeapCounter::HeapCounter (Scope scopeToCount) : scope (scopeToCount)
{
    if (scope == Scope::thisThread)
        ++threadCounters;
    else
        processCounters.fetch_add (1);
    start = current();
}

// The totals stay as they are, so an outer counter still sees what happened during an inner one's
// life.
HeapCounter::~HeapCounter()
{
    if (scope == Scope::thisThread)
        --threadCounters;
    else
        processCounters.fetch_sub (1);
}

// Thread scope reads the tally of the calling thread.
HeapCounter::Tally HeapCounter::current() const
{
    if (scope == Scope::thisThread)
        return { threadTally.allocations, threadTally.releases, threadTally.bytesAllocated, threadTally.bytesReleased };
    return { processAllocations.load(), processReleases.load(), processBytesAllocated.load(), processBytesReleased.load() };
}

// Totals only grow while some counter is alive, and this one is alive throughout, so the
// difference covers exactly its scope since construction.
std::size_t HeapCounter::allocations() const { return (std::size_t) (current().allocations - start.allocations); }
std::size_t HeapCounter::releases() const { return (std::size_t) (current().releases - start.releases); }

// Can be negative when blocks handed out before construction are given back during the counter's
// life.
std::int64_t HeapCounter::bytesHeld() const
{
    const auto now = current();
    return (now.bytesAllocated - start.bytesAllocated) - (now.bytesReleased - start.bytesReleased);
}

// Fixed at build time by whether the C functions were replaced.
bool HeapCounter::seesCAllocations()
{
#if defined(VEXMIRE_REPLACES_C_ALLOCATION)
    return true;
#else
    return false;
#endif
}

} // namespace vexmire::test
