#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/EqAudioProcessor.h"
#include "tests/windows/PluckedTone.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexmire::test
{

// Two plucks through processor, prepared afresh at 48 kHz in stereo; both
// channels one after the other.
inline std::vector<float> renderPlucks (EqAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, length = 96 * blockSize;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    const auto tone = pluckedTone (sampleRate, length, 2);
    std::vector<float> output;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, tone[(size_t) channel].data() + start, blockSize);
        processor.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.insert (output.end(), block.getReadPointer (channel), block.getReadPointer (channel) + blockSize);
    }
    return output;
}

// The state of original, restored into a new processor, sounds as original
// does, to float rounding: what the restore sets up from the stored values is
// what the route that set them had set up.
inline void expectRestoreSoundsTheSame (EqAudioProcessor& original)
{
    juce::MemoryBlock state;
    original.getStateInformation (state);
    EqAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());

    const auto expected = renderPlucks (original);
    const auto actual = renderPlucks (restored);
    ASSERT_EQ (actual.size(), expected.size());
    float peak = 0.0f, largest = 0.0f;
    for (size_t index = 0; index < expected.size(); ++index)
    {
        peak = std::max (peak, std::abs (expected[index]));
        largest = std::max (largest, std::abs (actual[index] - expected[index]));
    }
    ASSERT_GT (peak, 0.01f);
    EXPECT_LE (largest, 1.0e-6f * peak);
}

} // namespace vexmire::test
