#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The ballistics of one level meter in dB: it falls linearly toward a lower
// level over 0.5 s and jumps up to a higher one at once, and publishes its
// value for the editor after each slice. Audio thread, after prepare().
class LevelMeter
{
public:
    explicit LevelMeter (std::atomic<float>& publishedDb);

    // The fall ramp for sampleRate; the meter rests at its floor.
    void prepare (double sampleRate);

    // Takes the level of a slice from the sum of its squares, and publishes.
    void update (double sumOfSquares, int numFrames);

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> meter { 0.0f };
    std::atomic<float>& publishedDb;
};
