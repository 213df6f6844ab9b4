// Heap use of the model layers, seen through malloc itself: Eigen allocates with
// malloc, not operator new.

#include "neural/DilatedConv.h"
#include "neural/PointwiseConv.h"
#include "neural/wavenet/WaveNet.h"
#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
using neural::wavenet::LayerStackConfig;
using neural::wavenet::WaveNet;

// Two stacks with ten dilations each: the layout whose 13802 weights randomWeights produces.
std::vector<LayerStackConfig> standardConfigs()
{
    const std::vector<int32_t> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    return {
        { 1, 1, 8, 16, 3, dilations, "Tanh", false, false },
        { 16, 1, 1, 8, 3, dilations, "Tanh", false, true },
    };
}

std::vector<float> randomWeights (unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-0.3f, 0.3f);
    std::vector<float> weights (13802);
    for (auto& weight : weights)
        weight = value (random);
    return weights;
}
} // namespace

TEST (WaveNetFootprint, processingBlocksAllocatesNothing)
{
    // Counts mean nothing unless calls to malloc are seen, so the test is skipped otherwise.
    if (! vexmire::test::HeapCounter::seesCAllocations())
        GTEST_SKIP() << "malloc is not replaceable in this build";
    WaveNet model (standardConfigs(), 0.02f, false, randomWeights (1), 48000.0);
    // Construction and warm-up run before the counter exists, so only block processing is
    // measured.
    model.warmUp();
    std::vector<double> buffer (8192, 0.25);
    // Sizes seen and unseen, long enough in all to move every history.
    const int32_t blockSizes[] = { 512, 64, 8192, 1, 700, 2048, 8192, 33, 4096, 512 };

    // Four passes over the size list, so both sizes seen before and sizes not yet seen are
    // counted.
    vexmire::test::HeapCounter heap;
    for (int repeat = 0; repeat < 4; ++repeat)
        for (const int32_t frames : blockSizes)
        {
            // Processing is in place, with input and output sharing one buffer.
            model.processSamples (buffer.data(), buffer.data(), frames);
            model.advance (frames);
        }
    EXPECT_EQ (heap.allocations(), 0u);
}

TEST (WaveNetFootprint, embeddedModelHoldsLittleMoreThanItsHistory)
{
    if (! vexmire::test::HeapCounter::seesCAllocations())
        GTEST_SKIP() << "malloc is not replaceable in this build";
    const auto weights = randomWeights (2);
    const auto configs = standardConfigs();
    // 63489 frames is the largest block the model accepts: its 65536-frame buffer minus the
    // 2047-frame receptive field.
    std::vector<double> buffer (63489, 0.1);

    // The counter starts before construction, so every byte the model keeps is included in
    // bytesHeld.
    vexmire::test::HeapCounter heap;
    auto model = std::make_unique<WaveNet> (configs, 0.02f, false, weights, 48000.0);
    model->warmUp();
    model->processSamples (buffer.data(), buffer.data(), 8192);
    model->advance (8192);
    model->processSamples (buffer.data(), buffer.data(), 63489);
    model->advance (63489);
    const int64_t held = heap.bytesHeld();
    // About 0.2 MB of history, one 512-frame chunk behind it in every layer
    // (0.49 MB) and the shared per-chunk scratch.
    EXPECT_LE (held, 1024 * 1024);
    std::printf ("[ footprint ] one embedded-size WaveNet holds %.2f MB\n", static_cast<double> (held) / (1024.0 * 1024.0));
    model.reset();
    EXPECT_EQ (heap.bytesHeld(), 0); // nothing is kept behind the model's back
}

TEST (ConvolutionHeap, longBlocksAllocateNothing)
{
    if (! vexmire::test::HeapCounter::seesCAllocations())
        GTEST_SKIP() << "malloc is not replaceable in this build";
    struct Shape
    {
        int32_t inChannels;
        int32_t outChannels;
    };
    // Up to weights too large to pack on the stack.
    for (const Shape shape : { Shape { 1, 16 }, Shape { 16, 16 }, Shape { 12, 5 }, Shape { 64, 64 }, Shape { 200, 160 } })
    {
        const int32_t frames = 8192;
        // Sized for the dilated convolution: three taps of in × out weights plus out biases. The
        // pointwise layer reads from the front of the same vector, so the cursor is reset between
        // the two loads.
        std::vector<float> weights (static_cast<size_t> (3 * shape.inChannels * shape.outChannels + shape.outChannels), 0.01f);
        neural::PointwiseConv pointwise (shape.inChannels, shape.outChannels, true);
        neural::DilatedConv dilated;
        dilated.configure (shape.inChannels, shape.outChannels, 3, true, 2);
        auto cursor = weights.cbegin();
        pointwise.loadWeights (cursor);
        cursor = weights.cbegin();
        dilated.loadWeights (cursor);
        // Input and output carry four columns past frames. The dilated call passes 4 and frames,
        // while the pointwise calls use only the first frames columns.
        const Eigen::MatrixXf input = Eigen::MatrixXf::Ones (shape.inChannels, frames + 4);
        Eigen::MatrixXf output (shape.outChannels, frames + 4);

        // Counting starts only after all matrices exist, so only the three processing calls are
        // measured.
        vexmire::test::HeapCounter heap;
        pointwise.processInto (input.leftCols (frames), output.leftCols (frames));
        pointwise.addProcessedInto (input.leftCols (frames), output.leftCols (frames));
        dilated.process (input, output, 4, frames, 0);
        EXPECT_EQ (heap.allocations(), 0u) << shape.inChannels << " x " << shape.outChannels;
    }
}
