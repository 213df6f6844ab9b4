#include "processor/EqAudioProcessor.h"

void EqAudioProcessor::prepareToPlay (double, int) {}

void EqAudioProcessor::releaseResources() {}

void EqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}
