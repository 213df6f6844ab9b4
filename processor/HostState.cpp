#include "processor/EqAudioProcessor.h"

void EqAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void EqAudioProcessor::setStateInformation (const void*, int) {}
