#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cabinet
{

// The recipe for one factory cabinet response: which cabinet, speakers and
// microphone position it stands for, and the filter figures that voice it.
struct CabinetVoicing
{
    int number = 0; // factory impulse response 1 … 18
    std::string character; // one line for the README table
    int sampleCount = 24000; // samples stored in the blob
    bool openBack = false;
    int speakers = 1;
    double lowCutHz = 0.0; // 4th-order Butterworth high-pass corner
    double resonanceHz = 0.0, resonanceDb = 0.0, resonanceQ = 1.0; // low cone/box resonance
    double lowMidHz = 0.0, lowMidDb = 0.0, lowMidQ = 1.0; // low-mid dip or bump
    double presenceHz = 0.0, presenceDb = 0.0, presenceQ = 1.0; // presence region
    double rollOffHz = 0.0; // 4th-order Butterworth low-pass corner, a 2nd-order one above it
    double reflectionMs = 0.0; // open backs: delay of the back wave reaching the microphone
    double reflectionGain = 0.0; // its level relative to the direct sound (inverted)
    double breakUpDb = 7.5; // largest peak or dip of a cone break-up mode
    uint64_t seed = 0; // places the cone break-up resonances
};

// The eighteen factory voicings, in number order.
const std::vector<CabinetVoicing>& factoryVoicings();

} // namespace cabinet
