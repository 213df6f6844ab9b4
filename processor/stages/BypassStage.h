#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The plug-in's own bypass around the whole chain: the dry input, delayed by
// the latency the processor reports, and the chain's output cross-fade over
// 15 ms whenever bypass goes on or off. The chain runs on while bypassed, so
// that coming back continues from what it is playing now. Fully bypassed, the
// output is the delayed input exactly; fully on, the chain's output exactly.
// prepare() on the message thread, the rest on the audio thread.
class BypassStage
{
public:
    // Longest part of a host block that one keepDry() and mix() pair takes.
    static constexpr int maxFrames = 8192;

    // Without prepare(): no latency, fully on.
    BypassStage();

    // Allocates the delay lines for latencyFrames at the host's sampleRate;
    // the dry path restarts from silence.
    void prepare (double sampleRate, int latencyFrames);

    // Takes the block's input (at most maxFrames frames, at most two
    // channels) into the delay lines and keeps its delayed copy for mix().
    void keepDry (const juce::AudioBuffer<float>& block, int numChannels);
    // Replaces the chain's output in block by its mix with the kept dry
    // signal, moving toward the dry signal while bypassed.
    void mix (juce::AudioBuffer<float>& block, int numChannels, bool bypassed);

private:
    int fadeLength = 1; // frames
    int position = 0; // 0 fully bypassed ... fadeLength fully on; starts on
    bool started = false;
    int latency = 0;
    int delayPosition = 0;
    std::array<std::vector<float>, 2> delayLines;
    std::array<std::vector<float>, 2> dry;
};
