#include "processor/stages/ToneStage.h"

#include <cmath>

namespace
{
// Tone bands first (140, 400, 5750 Hz), then the fixed bands (120, 200,
// 116 Hz), all tuned for 48000 Hz; the fixed bands at their gains.
std::array<dsp::PeakingBand, 6> makeToneBands()
{
    constexpr float centresHz[] = { 140.0f, 400.0f, 5750.0f, 120.0f, 200.0f, 116.0f };

    std::array<dsp::PeakingBand, 6> bands {};
    for (size_t i = 0; i < bands.size(); ++i)
        dsp::peakingBandInit (&bands[i], 48000.0f, centresHz[i]);

    bands[3].gainDb = 2.56f;
    bands[4].gainDb = -0.4f;
    bands[5].gainDb = 0.67f;
    return bands;
}
} // namespace

ToneStage::ToneStage (const std::array<std::atomic<float>, 3>& gains) : toneBands (makeToneBands()), toneBandGains (gains) {}

void ToneStage::prepare (double sampleRate, int)
{
    for (int band = 0; band < 3; ++band)
        dsp::peakingBandSetSampleRate (&toneBands[(size_t) band], (float) sampleRate);

    midToneGainSmoother.reset ((int) std::floor (sampleRate * 0.2f));
}

void ToneStage::process (AudioSlice& slice)
{
    auto& lowBand = toneBands[0];
    auto& midBand = toneBands[1];
    lowBand.gainDb = toneBandGains[0].load();
    toneBands[2].gainDb = toneBandGains[2].load();
    midToneGainSmoother.setTargetValue (toneBandGains[1].load());
    for (int channel = 0; channel < slice.numChannels; ++channel)
    {
        auto* samples = slice.channels[channel];
        for (int frame = 0; frame < slice.numFrames; ++frame)
        {
            auto x = dsp::peakingBandProcess (&lowBand, samples[frame], channel);
            midBand.gainDb = midToneGainSmoother.getNextValue();
            for (size_t band = 1; band < toneBands.size(); ++band)
                x = dsp::peakingBandProcess (&toneBands[band], x, channel);
            samples[frame] = x;
        }
    }
}
