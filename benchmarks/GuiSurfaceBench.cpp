#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "gui/CentralComponents.h"
#include "processor/EqAudioProcessor.h"

#include <cmath>
#include <memory>

// The processor writes its preset folder under HOME when it is built; the
// throwaway HOME that ProcessorConstructionBench.cpp sets up before static
// initialisation covers these benchmarks too.

namespace juce
{
// JUCE's own step of its message loop (the plug-in is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

// A processor with a control surface over it, as an editor builds it.
struct Surface
{
    Surface()
        : processor (std::make_unique<EqAudioProcessor>()),
          surface (std::make_unique<CentralComponents> (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize,
                                                        *processor, processor->parameterState,
                                                        BinaryData::rotarydial_png, BinaryData::rotarydial_pngSize))
    {
        surface->setSize (735, 735);
    }

    ~Surface()
    {
        surface.reset();
        deliverPostedMessages();
    }

    // The asynchronous list changes and clicks that the measured call posted:
    // they are handled after it has returned, as in a running editor.
    static void deliverPostedMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<EqAudioProcessor> processor;
    std::unique_ptr<CentralComponents> surface;
};

// A preset chosen in the factory list: applied, with the amp model, the tone
// bands and the impulse response following it. Two presets take turns.
void BM_GuiPresetChoice (benchmark::State& state)
{
    Surface s;
    auto& strip = s.surface->presetPanel;
    auto& box = strip.factoryPresetBox;
    int turn = 0;

    for (auto _ : state)
    {
        box.setSelectedItemIndex ((turn++ % 2) == 0 ? 4 : 0, juce::dontSendNotification);
        strip.comboBoxChanged (&box);

        state.PauseTiming();
        Surface::deliverPostedMessages();
        state.ResumeTiming();
    }
}

BENCHMARK (BM_GuiPresetChoice)->Unit (benchmark::kMillisecond);

// ">" in the preset strip: the next preset of the whole list, applied.
void BM_GuiPresetStep (benchmark::State& state)
{
    Surface s;
    auto& strip = s.surface->presetPanel;

    for (auto _ : state)
    {
        strip.buttonClicked (&strip.nextButton);

        state.PauseTiming();
        Surface::deliverPostedMessages();
        state.ResumeTiming();
    }
}

BENCHMARK (BM_GuiPresetStep)->Unit (benchmark::kMillisecond);

// A folder of cabinet impulse responses: mono, 24-bit, 48 kHz, half a second each.
juce::File writeImpulseResponseFolder (int fileCount)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench-irs", "");
    folder.createDirectory();

    constexpr int length = 24000;
    juce::AudioBuffer<float> samples (1, length);
    for (int frame = 0; frame < length; ++frame)
        samples.setSample (0, frame, (float) (std::exp (-10.0 * frame / length) * std::sin (0.37 * frame)));

    juce::WavAudioFormat format;
    for (int index = 0; index < fileCount; ++index)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (folder.getChildFile ("Cab " + juce::String (index) + ".wav"));
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        if (writer == nullptr)
            continue;
        stream.release();
        writer->writeFromAudioSampleBuffer (samples, 0, length);
    }
    return folder;
}

// "Custom IR" with a file chosen in a folder of n files: the folder rescanned
// and the file selected, until the chooser's completion returns.
void BM_GuiCustomIrRescan (benchmark::State& state)
{
    Surface s;
    const auto fileCount = (int) state.range (0);
    const auto folder = writeImpulseResponseFolder (fileCount);
    const auto chosen = folder.getChildFile ("Cab 7.wav");

    for (auto _ : state)
    {
        s.surface->loadChosenImpulseResponse (chosen);

        state.PauseTiming();
        Surface::deliverPostedMessages();
        state.ResumeTiming();
    }

    folder.deleteRecursively();
}

BENCHMARK (BM_GuiCustomIrRescan)->Arg (50)->Unit (benchmark::kMillisecond);

} // namespace
