#include "FuzzProcessor.h"

#include <cmath>

namespace juce
{
// JUCE's own step of its message loop (the plug-in is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

FuzzProcessor::FuzzProcessor()
{
    juce::Logger::setCurrentLogger (&logger);
    owned = std::make_unique<EqAudioProcessor>();
    owned->setRateAndBufferSizeDetails (48000.0, 512);
    owned->prepareToPlay (48000.0, 512);
}

void FuzzProcessor::playOneBlock()
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int frame = 0; frame < block.getNumSamples(); ++frame)
            block.setSample (channel, frame, 0.25f * (float) std::sin (0.05 * frame));

    juce::MidiBuffer midi;
    owned->processBlock (block, midi);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int frame = 0; frame < block.getNumSamples(); ++frame)
            if (! std::isfinite (block.getSample (channel, frame)))
                __builtin_trap();

    for (int message = 0; message < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++message)
    {
    }
}

// Built before the first input, so that the processor's construction is not
// taken for a slow input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcessor::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzz = FuzzProcessor::get();
    fuzzOneInput (fuzz, fuzz.processor(), data, size);
    return 0;
}
