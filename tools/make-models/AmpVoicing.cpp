#include "AmpVoicing.h"

namespace ampdesign
{

const AmpVoicing& amp1Voicing()
{
    static const AmpVoicing voicing = [] {
        AmpVoicing v;
        v.amp = 1;
        v.description = "British-style crunch to lead: full lows, forward mids, moderate gain";
        v.bassCut[0] = 0.3;
        v.bassCut[1] = 0.6;
        v.bassCutLayers = 6;
        v.inputSmoothing = 3;
        v.stage1DriveDb[0] = -7.0;
        v.stage1DriveDb[1] = 30.0;
        v.stage1Bias = 0.25;
        v.stage2DriveDb[0] = -2.0;
        v.stage2DriveDb[1] = 6.0;
        v.stage2Bias = 0.15;
        v.trebleSmoothing = 3;
        v.lateSmoothing[0] = 0.0;
        v.lateSmoothing[1] = 1.0;
        v.bassLevel = 0.75;
        v.midLevel = 1.2;
        v.trebleLevel = 1.1;
        v.powerDrive = 0.35;
        v.powerBias = 0.05;
        v.loudnessDb[0] = -15.0;
        v.loudnessDb[1] = -12.5;
        return v;
    }();
    return voicing;
}

const AmpVoicing& amp2Voicing()
{
    static const AmpVoicing voicing = [] {
        AmpVoicing v;
        v.amp = 2;
        v.description = "Modern high gain: tight low end, scooped mids, more drive on every setting";
        v.bassCut[0] = 0.8;
        v.bassCut[1] = 0.9;
        v.bassCutLayers = 7;
        v.inputSmoothing = 3;
        v.stage1DriveDb[0] = -10.0;
        v.stage1DriveDb[1] = 32.0;
        v.stage1Bias = 0.4;
        v.stage2DriveDb[0] = 0.0;
        v.stage2DriveDb[1] = 10.0;
        v.stage2Bias = 0.3;
        v.trebleSmoothing = 3;
        v.lateSmoothing[0] = 0.0;
        v.lateSmoothing[1] = 1.0;
        v.bassLevel = 1.0;
        v.midLevel = 0.45;
        v.trebleLevel = 1.4;
        v.powerDrive = 0.3;
        v.powerBias = 0.1;
        v.loudnessDb[0] = -14.5;
        v.loudnessDb[1] = -12.0;
        return v;
    }();
    return voicing;
}

} // namespace ampdesign
