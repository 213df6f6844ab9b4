#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace vexmire::test
{

// A guitar-like test signal, the same in every channel: an A2 string plucked
// at the start and again half a second later, its harmonics decaying, the
// upper ones faster.
inline std::vector<std::vector<float>> pluckedTone (double sampleRate, int length, int channelCount)
{
    std::vector<float> tone ((size_t) length);
    const auto secondPluck = (int) (sampleRate * 0.5);
    for (int frame = 0; frame < length; ++frame)
    {
        const auto time = (double) (frame < secondPluck ? frame : frame - secondPluck) / sampleRate;
        double sample = 0.0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            sample += std::exp (-time * (3.0 + 2.0 * harmonic)) / harmonic
                      * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * harmonic * time);
        tone[(size_t) frame] = (float) (0.3 * sample);
    }
    return std::vector<std::vector<float>> ((size_t) channelCount, tone);
}

} // namespace vexmire::test
