#include "processor/stages/ToneStage.h"

#include "processor/SignalChainConstants.h"

#include <cmath>

namespace
{
// Tone bands first, at 0 dB, then the fixed bands at their gains.
std::array<dsp::PeakingBand, 6> makeToneBands()
{
    using namespace SignalChainConstants;

    std::array<dsp::PeakingBand, 6> bands {};
    for (size_t i = 0; i < 3; ++i)
    {
        dsp::peakingBandInit (&bands[i], bandTuningRate, toneBandCentresHz[i]);
        dsp::peakingBandInit (&bands[3 + i], bandTuningRate, fixedBandCentresHz[i]);
        bands[3 + i].gainDb = fixedBandGainsDb[i];
    }
    return bands;
}
} // namespace

ToneStage::ToneStage (const std::array<std::atomic<float>, 3>& gains) : toneBands (makeToneBands()), toneBandGains (gains) {}

void ToneStage::prepare (double sampleRate, int)
{
    for (int band = 0; band < 3; ++band)
        dsp::peakingBandSetSampleRate (&toneBands[(size_t) band], (float) sampleRate);

    midToneGainSmoother.reset ((int) std::floor (sampleRate * SignalChainConstants::gainRampSeconds));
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
