// Renders a fixed plucked tone through the processor in a fixed state and
// writes the raw output, so that two builds of the audio path can be compared
// bit for bit.
//
//   vexmire_render_tone <output file>
//
// The state: amp 2 at gain 7.0 and factory cabinet 3, selected the way the
// editor's large knob selects them, the tone bands off 0 dB, reverb 0.4, the
// gate on, changed input and output gains and a preset fade-in, at 48000 Hz in
// blocks of 512. The tone runs first in stereo, then once more in mono. The
// file holds 32-bit floats in the machine's byte order, frames interleaved,
// the stereo render followed by the mono one; its FNV-1a 64 checksum goes to
// standard output. Exit code 1 when the output holds a sample that is not
// finite or is silent.
//
// The processor writes its preset folder under HOME and temporary files under
// TMPDIR: both point at a folder beside the output file.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "processor/ToneBandGains.h"
#include "tests/windows/PluckedTone.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int toneLength = 188 * blockSize; // about 2 s
// Below this peak the output counts as silent.
constexpr float silentPeak = 1.0e-3f;

void setParameter (EqAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The calls the editor makes when its knobs and lists are turned; false when
// the model or the cabinet did not arrive.
bool selectState (EqAudioProcessor& processor)
{
    setParameter (processor, ID::isAmp1, 0.0f);
    processor.parameterState.getParameterAsValue (ID::ampGain).setValue (7.0);
    processor.selectAmpModel();

    processor.selectFactoryImpulseResponse (3);

    setParameter (processor, ID::thickness, 3.0f);
    ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::thickness, 3.0f);
    setParameter (processor, ID::presence, -2.0f);
    ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::presence, -2.0f);

    setParameter (processor, ID::reverb, 0.4f);
    setParameter (processor, ID::noiseGate, -60.0f);
    setParameter (processor, ID::inputGain, 2.0f);
    setParameter (processor, ID::outputGain, -4.0f);
    processor.fadeInRequested.store (true);

    // Amp 2 starts at bank entry 19, one entry per 0.5 of gain from 1.0.
    return ProcessorInternals::ampModelIndex (processor).load() == 19 + 12 && processor.factoryIrBox.getSelectedId() == 3
           && ProcessorInternals::irEnabled (processor).load();
}

// The tone through the processor with channelCount channels in and out,
// appended to output frame by frame.
void render (EqAudioProcessor& processor, int channelCount, std::vector<float>& output)
{
    processor.setPlayConfigDetails (channelCount, channelCount, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto tone = vexmire::test::pluckedTone (sampleRate, toneLength, channelCount);
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < toneLength; start += blockSize)
    {
        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, tone[(size_t) channel].data() + start, blockSize);
        processor.processBlock (block, midi);
        for (int frame = 0; frame < blockSize; ++frame)
            for (int channel = 0; channel < channelCount; ++channel)
                output.push_back (block.getSample (channel, frame));
    }
    processor.releaseResources();
}

std::uint64_t fnv1a64 (const void* data, size_t size)
{
    auto hash = (std::uint64_t) 0xcbf29ce484222325ull;
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vexmire_render_tone <output file>" << std::endl;
        return 2;
    }

    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto home = outputFile.getSiblingFile ("render-tone-home");
    if (! home.createDirectory())
    {
        std::cerr << "cannot create " << home.getFullPathName() << std::endl;
        return 1;
    }
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", home.getFullPathName().toRawUTF8(), 1);

    std::vector<float> output;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<EqAudioProcessor>();
        if (! selectState (*processor))
        {
            std::cerr << "the amp model or the cabinet was not selected" << std::endl;
            return 1;
        }
        render (*processor, 2, output);
        render (*processor, 1, output);
    }

    const auto bytes = output.size() * sizeof (float);
    if (! outputFile.replaceWithData (output.data(), bytes))
    {
        std::cerr << "cannot write " << outputFile.getFullPathName() << std::endl;
        return 1;
    }

    char checksum[17];
    std::snprintf (checksum, sizeof (checksum), "%016llx", (unsigned long long) fnv1a64 (output.data(), bytes));
    std::cout << "fnv1a64 " << checksum << "  " << output.size() << " samples" << std::endl;

    float peak = 0.0f;
    for (const auto sample : output)
    {
        if (! std::isfinite (sample))
        {
            std::cerr << "the output holds a sample that is not finite" << std::endl;
            return 1;
        }
        peak = std::max (peak, std::abs (sample));
    }
    if (peak < silentPeak)
    {
        std::cerr << "the output is silent (peak " << peak << ")" << std::endl;
        return 1;
    }
    return 0;
}
