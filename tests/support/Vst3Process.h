#pragma once

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace vexmire::test
{

// One process() call of frames stereo frames through the VST3 interface
// itself, from separate host input and output buffers, as a host of its own
// sends it.
inline Steinberg::tresult processStereo (Steinberg::Vst::IAudioProcessor& processor, float* const* input, float* const* output, int frames)
{
    float* inputPointers[2] = { input[0], input[1] };
    float* outputPointers[2] = { output[0], output[1] };
    Steinberg::Vst::AudioBusBuffers inputBus {};
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputPointers;
    Steinberg::Vst::AudioBusBuffers outputBus {};
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputPointers;

    Steinberg::Vst::ProcessData data {};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    return processor.process (data);
}

} // namespace vexmire::test
