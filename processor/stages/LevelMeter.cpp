/*
 * Turns a slice's sum of squares into an RMS level in dB, floored at meterFloorDb. The level moves
 * through a linear ramp that only falls, then goes to the atomic.
 */
#include "processor/stages/LevelMeter.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
using SignalChainConstants::meterFloorDb;

float levelDb (double sumOfSquares, int numFrames)
{
    // Example: a sum of 0.25 over 4 frames gives an RMS of 0.25, about -12 dB.
    const auto rms = std::sqrt ((float) sumOfSquares / (float) numFrames);
    if (rms == 0.0f)
        return meterFloorDb;
    return std::max (meterFloorDb, 20.0f * std::log10 (rms));
}
} // namespace

LevelMeter::LevelMeter (std::atomic<float>& published) : publishedDb (published) {}

void LevelMeter::prepare (double sampleRate)
{
    meter.reset ((int) std::floor (sampleRate * SignalChainConstants::meterFallSeconds));
    meter.setCurrentAndTargetValue (meterFloorDb);
    publishedDb.store (meterFloorDb);
}

void LevelMeter::update (double sumOfSquares, int numFrames)
{
    const auto level = levelDb (sumOfSquares, numFrames);
    // The fall advances by this slice's frames before the comparison, so it falls at the same rate
    // whatever the block size.
    meter.skip (numFrames);
    if (meter.getCurrentValue() > level)
        meter.setTargetValue (level);
    else
        meter.setCurrentAndTargetValue (level);
    publishedDb.store (meter.getCurrentValue());
}
