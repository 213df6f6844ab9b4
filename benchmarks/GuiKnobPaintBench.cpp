#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "gui/CustomRotarySlider.h"
#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"

#include <memory>

// The processor writes its preset folder under HOME when it is built; the
// throwaway HOME that ProcessorConstructionBench.cpp sets up before static
// initialisation covers this benchmark too.

namespace
{

// The large knob at scale 1.0, as large as its dial, carrying "amp gain".
struct LargeKnob
{
    LargeKnob()
        : processor (std::make_unique<EqAudioProcessor>()),
          knob (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize, *processor, processor->parameterState,
                nullptr, &nameLabel, &valueLabel),
          canvas (juce::Image::ARGB, 499, 500, true)
    {
        knob.setBounds (0, 0, 499, 500);
        knob.parameterId = ID::ampGain;
        knob.setRange (1.0, 10.0, 0.5);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<EqAudioProcessor> processor;
    juce::Label nameLabel, valueLabel;
    CustomRotarySlider knob;
    juce::Image canvas;
};

// One paint of the large knob into an image, as a repaint of the window draws
// it, at the value given in tenths of the range (the glow grows with it).
void BM_GuiLargeKnobPaint (benchmark::State& state)
{
    LargeKnob large;
    large.knob.setValue (1.0 + 9.0 * (double) state.range (0) / 10.0, juce::dontSendNotification);

    for (auto _ : state)
    {
        large.canvas.clear (large.canvas.getBounds());
        juce::Graphics g (large.canvas);
        large.knob.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

BENCHMARK (BM_GuiLargeKnobPaint)->Arg (0)->Arg (5)->Arg (10)->Unit (benchmark::kMillisecond);

} // namespace
