// Heap use of the model layers, seen through malloc itself: Eigen allocates with
// malloc, not operator new, so this program replaces the C allocation
// functions (forwarding to glibc's) and counts what this thread does with them.

#include "neural/DilatedConv.h"
#include "neural/PointwiseConv.h"
#include "neural/wavenet/WaveNet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VEXMIRE_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXMIRE_SANITIZED_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && !defined(VEXMIRE_SANITIZED_ALLOCATOR)
#define VEXMIRE_COUNTS_MALLOC 1
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);
}

namespace
{
// Trivial thread-locals need no allocation of their own.
thread_local bool counting = false;
thread_local int64_t allocationCount = 0;
thread_local int64_t liveBytes = 0;

void noteAllocation(void* memory)
{
    if (counting && memory != nullptr)
    {
        ++allocationCount;
        liveBytes += static_cast<int64_t>(malloc_usable_size(memory));
    }
}

void noteRelease(void* memory)
{
    if (counting && memory != nullptr)
        liveBytes -= static_cast<int64_t>(malloc_usable_size(memory));
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    void* memory = __libc_malloc(size);
    noteAllocation(memory);
    return memory;
}
void* calloc(size_t count, size_t size)
{
    void* memory = __libc_calloc(count, size);
    noteAllocation(memory);
    return memory;
}
void* realloc(void* memory, size_t size)
{
    noteRelease(memory);
    void* moved = __libc_realloc(memory, size);
    noteAllocation(moved);
    return moved;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    void* memory = __libc_memalign(alignment, size);
    noteAllocation(memory);
    return memory;
}
int posix_memalign(void** result, size_t alignment, size_t size)
{
    *result = __libc_memalign(alignment, size);
    noteAllocation(*result);
    return *result == nullptr ? 12 /* ENOMEM */ : 0;
}
void free(void* memory)
{
    noteRelease(memory);
    __libc_free(memory);
}
}

namespace
{
// Counts allocations and live bytes on this thread while it lives.
class HeapWatch
{
public:
    HeapWatch()
    {
        allocationCount = 0;
        liveBytes = 0;
        counting = true;
    }
    ~HeapWatch() { counting = false; }
    int64_t allocations() const { return allocationCount; }
    int64_t bytes() const { return liveBytes; }
};
} // namespace
#endif

namespace
{
using neural::wavenet::LayerStackConfig;
using neural::wavenet::WaveNet;

std::vector<LayerStackConfig> standardConfigs()
{
    const std::vector<int32_t> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    return {
        { 1, 1, 8, 16, 3, dilations, "Tanh", false, false },
        { 16, 1, 1, 8, 3, dilations, "Tanh", false, true },
    };
}

std::vector<float> randomWeights(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.3f, 0.3f);
    std::vector<float> weights(13802);
    for (auto& weight : weights)
        weight = value(random);
    return weights;
}
} // namespace

TEST(WaveNetFootprint, processingBlocksAllocatesNothing)
{
#ifndef VEXMIRE_COUNTS_MALLOC
    GTEST_SKIP() << "malloc is not replaceable in this build";
#else
    WaveNet model(standardConfigs(), 0.02f, false, randomWeights(1), 48000.0);
    model.warmUp();
    std::vector<double> buffer(8192, 0.25);
    // Sizes seen and unseen, long enough in all to move every history.
    const int32_t blockSizes[] = { 512, 64, 8192, 1, 700, 2048, 8192, 33, 4096, 512 };

    HeapWatch watch;
    for (int repeat = 0; repeat < 4; ++repeat)
        for (const int32_t frames : blockSizes)
        {
            model.processSamples(buffer.data(), buffer.data(), frames);
            model.advance(frames);
        }
    EXPECT_EQ(watch.allocations(), 0);
#endif
}

TEST(WaveNetFootprint, embeddedModelHoldsLittleMoreThanItsHistory)
{
#ifndef VEXMIRE_COUNTS_MALLOC
    GTEST_SKIP() << "malloc is not replaceable in this build";
#else
    const auto weights = randomWeights(2);
    const auto configs = standardConfigs();
    std::vector<double> buffer(63489, 0.1);

    HeapWatch watch;
    auto model = std::make_unique<WaveNet>(configs, 0.02f, false, weights, 48000.0);
    model->warmUp();
    model->processSamples(buffer.data(), buffer.data(), 8192);
    model->advance(8192);
    model->processSamples(buffer.data(), buffer.data(), 63489);
    model->advance(63489);
    const int64_t held = watch.bytes();
    // About 0.2 MB of history, one 512-frame chunk behind it in every layer
    // (0.49 MB) and the shared per-chunk scratch.
    EXPECT_LE(held, 1024 * 1024);
    std::printf("[ footprint ] one embedded-size WaveNet holds %.2f MB\n", static_cast<double>(held) / (1024.0 * 1024.0));
    model.reset();
    EXPECT_EQ(watch.bytes(), 0); // nothing is kept behind the model's back
#endif
}

TEST(ConvolutionHeap, longBlocksAllocateNothing)
{
#ifndef VEXMIRE_COUNTS_MALLOC
    GTEST_SKIP() << "malloc is not replaceable in this build";
#else
    struct Shape
    {
        int32_t inChannels;
        int32_t outChannels;
    };
    // Up to weights too large to pack on the stack.
    for (const Shape shape : { Shape { 1, 16 }, Shape { 16, 16 }, Shape { 12, 5 }, Shape { 64, 64 }, Shape { 200, 160 } })
    {
        const int32_t frames = 8192;
        std::vector<float> weights(static_cast<size_t>(3 * shape.inChannels * shape.outChannels + shape.outChannels), 0.01f);
        neural::PointwiseConv pointwise(shape.inChannels, shape.outChannels, true);
        neural::DilatedConv dilated;
        dilated.configure(shape.inChannels, shape.outChannels, 3, true, 2);
        auto cursor = weights.cbegin();
        pointwise.loadWeights(cursor);
        cursor = weights.cbegin();
        dilated.loadWeights(cursor);
        const Eigen::MatrixXf input = Eigen::MatrixXf::Ones(shape.inChannels, frames + 4);
        Eigen::MatrixXf output(shape.outChannels, frames + 4);

        HeapWatch watch;
        pointwise.processInto(input.leftCols(frames), output.leftCols(frames));
        pointwise.addProcessedInto(input.leftCols(frames), output.leftCols(frames));
        dilated.process(input, output, 4, frames, 0);
        EXPECT_EQ(watch.allocations(), 0) << shape.inChannels << " x " << shape.outChannels;
    }
#endif
}
