// Loads the built Vexmire.vst3 as a host does, renders blocks of a plucked
// tone and exits 0 when the output is finite and not silent. Run under an
// emulated processor without AVX, it shows that loading, building the
// processor and running the signal chain use baseline instructions only.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s Vexmire.vst3\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, juce::String (argv[1]));
    if (descriptions.size() != 1)
    {
        std::fprintf (stderr, "%s describes %d plug-ins\n", argv[1], descriptions.size());
        return 1;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int frames = 512;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, frames, error);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "no instance: %s\n", error.toRawUTF8());
        return 1;
    }

    // The gate as the hosted-bundle tests set it: open for the tone.
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (100) == "Noise Gate")
            parameter->setValueNotifyingHost (0.4f);
    instance->prepareToPlay (sampleRate, frames);
    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    bool finite = true;
    // A third of a second: past the output gain's ramp from its start, and
    // through the cabinet's FFT partitions.
    constexpr int blocks = 32;
    for (int block = 0; block < blocks; ++block)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            const double time = (block * frames + frame) / sampleRate;
            const auto sample = (float) (0.3 * std::exp (-3.0 * time)
                                         * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * time));
            buffer.setSample (0, frame, sample);
            buffer.setSample (1, frame, sample);
        }
        instance->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < frames; ++frame)
            {
                const float value = buffer.getSample (channel, frame);
                finite = finite && std::isfinite (value);
                if (block >= blocks / 2)
                    peak = std::max (peak, std::abs (value));
            }
    }
    instance->releaseResources();

    std::printf ("rendered %d frames, peak %.4f\n", blocks * frames, (double) peak);
    return finite && peak > 0.0f ? 0 : 1;
}
