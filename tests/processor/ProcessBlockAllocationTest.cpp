#include "ProcessorTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "tests/support/HeapCounter.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

namespace
{

class ProcessBlockAllocationTest : public ProcessorTest
{
protected:
    // Allocations and frees of the processing thread only, so that the message
    // thread's own work does not count.
    std::size_t heapOperationsOfBlocks (int blocks, int frames, bool bypassed = false)
    {
        juce::AudioBuffer<float> buffer (2, frames);
        juce::MidiBuffer midi;
        std::size_t total = 0;
        for (int block = 0; block < blocks; ++block)
        {
            for (int frame = 0; frame < frames; ++frame)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, frame, 0.3f * (float) std::sin (0.01 * (block * frames + frame)));
            vexmire::test::HeapCounter heap;
            if (bypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
            total += heap.operations();
        }
        return total;
    }
};

TEST_F (ProcessBlockAllocationTest, wholeChainNeitherAllocatesNorFrees)
{
    // Everything on: gate, a factory model and impulse response, tone bands, reverb, fade-in.
    setParameter (ID::noiseGate, -60.0f);
    setParameter (ID::reverb, 0.3f);
    setParameter (ID::inputGain, 3.0f);

    // At 48 kHz, and at host rates where the chain runs behind its converters.
    const struct
    {
        double hostRate;
        float ampGain;
    } runs[] = { { 48000.0, 6.0f }, { 44100.0, 7.0f }, { 96000.0, 8.0f } };
    for (const auto& run : runs)
    {
        SCOPED_TRACE (juce::String (run.hostRate) + " Hz");
        processor->prepareToPlay (run.hostRate, 512);
        setParameter (ID::thickness, 1.5f);
        processor->handOverImpulseResponse (processor->factoryImpulseResponses[16]);
        processor->fadeInRequested.store (true);

        EXPECT_EQ (heapOperationsOfBlocks (4, 512), 0u);

        // A model change with its cross-fade, a cabinet that "ir selection"
        // names, then one handed over.
        setParameter (ID::ampGain, run.ampGain);
        setParameter (ID::irSelection, 5.0f);
        EXPECT_EQ (heapOperationsOfBlocks (12, 512), 0u);
        processor->handOverImpulseResponse (processor->factoryImpulseResponses[7]);
        EXPECT_EQ (heapOperationsOfBlocks (13, 512), 0u);

        // The cabinet off and on again, each with its cross-fade; the reverb
        // off until it has rung out and stopped, and on again; the plug-in's
        // own bypass on and off.
        ProcessorInternals::irEnabled (*processor).store (false);
        EXPECT_EQ (heapOperationsOfBlocks (4, 512), 0u);
        ProcessorInternals::irEnabled (*processor).store (true);
        EXPECT_EQ (heapOperationsOfBlocks (4, 512), 0u);
        setParameter (ID::reverb, 0.0f);
        EXPECT_EQ (heapOperationsOfBlocks (16, 512), 0u);
        setParameter (ID::reverb, 0.3f);
        EXPECT_EQ (heapOperationsOfBlocks (2, 512), 0u);
        EXPECT_EQ (heapOperationsOfBlocks (4, 512, true), 0u);
        EXPECT_EQ (heapOperationsOfBlocks (4, 512), 0u);

        // Other block sizes, up to the work buffers' size and beyond.
        EXPECT_EQ (heapOperationsOfBlocks (2, 64), 0u);
        EXPECT_EQ (heapOperationsOfBlocks (2, 8192), 0u);
        EXPECT_EQ (heapOperationsOfBlocks (1, 10000), 0u);
        EXPECT_EQ (heapOperationsOfBlocks (2, 33), 0u);
    }
}

TEST_F (ProcessBlockAllocationTest, customResponseBuiltWhenSelectedIsReadyForTheLongestBlock)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("alloc", "");
    folder.createDirectory();
    {
        juce::AudioBuffer<float> response (1, 9000);
        for (int frame = 0; frame < response.getNumSamples(); ++frame)
            response.setSample (0, frame, 0.5f * (float) std::exp (-frame / 900.0));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("cab.wav")), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    }
    processor->scanCustomIrFolder (folder);
    ASSERT_TRUE (waitForCustomIrScan());
    ASSERT_EQ (processor->customImpulseResponses.size(), 1u);
    ASSERT_EQ (processor->customImpulseResponse (1)->getTaps().size(), 8192u);
    folder.deleteRecursively();

    processor->prepareToPlay (48000.0, 8192);
    ProcessorInternals::pendingImpulseResponse (*processor).handOver (processor->customImpulseResponse (1));
    ProcessorInternals::irEnabled (*processor).store (true);

    EXPECT_EQ (heapOperationsOfBlocks (3, 8192), 0u);
    EXPECT_EQ (heapOperationsOfBlocks (2, 10000), 0u);
}

} // namespace
