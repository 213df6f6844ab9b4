/*
 * Runs each sample of each channel through six peaking bands in series. The three tone bands
 * follow the gains in the shared atomics, ramped per frame; the three fixed bands keep the gains
 * they were built with.
 */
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
    // Only the tone bands get the host's rate; the fixed bands stay tuned at bandTuningRate from
    // their construction.
    for (int band = 0; band < 3; ++band)
        dsp::peakingBandSetSampleRate (&toneBands[(size_t) band], (float) sampleRate);

    for (auto& smoother : toneGainSmoothers)
        smoother.reset ((int) std::floor (sampleRate * SignalChainConstants::gainRampSeconds));
    startsAtTarget = true;
}

void ToneStage::process (AudioSlice& slice)
{
    // Each atomic is read once per slice, so a change made during a slice takes effect at the next
    // one. The first slice after prepare() takes it at once.
    for (size_t band = 0; band < toneGainSmoothers.size(); ++band)
    {
        if (startsAtTarget)
            toneGainSmoothers[band].setCurrentAndTargetValue (toneBandGains[band].load());
        else
            toneGainSmoothers[band].setTargetValue (toneBandGains[band].load());
    }
    startsAtTarget = false;

    // One ramp step per frame for both channels; a band's coefficients are
    // recomputed only while its gain moves.
    for (int frame = 0; frame < slice.numFrames; ++frame)
    {
        // One gain step per frame, shared by both channels, so both hear the same ramp.
        for (size_t band = 0; band < toneGainSmoothers.size(); ++band)
            toneBands[band].gainDb = toneGainSmoothers[band].getNextValue();
        for (int channel = 0; channel < slice.numChannels; ++channel)
        {
            auto x = slice.channels[channel][frame];
            // Tone bands first, then the fixed bands, in the order makeToneBands() built them.
            for (auto& band : toneBands)
                x = dsp::peakingBandProcess (&band, x, channel);
            slice.channels[channel][frame] = x;
        }
    }
}
