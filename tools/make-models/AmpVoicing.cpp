/*
 * Defines the two fixed voicings. Each accessor builds its AmpVoicing once, on the first call, in
 * an immediately invoked lambda held in a function-local static, and returns a const reference to
 * it, so every caller sees the same object. Fields a lambda leaves unset keep the defaults in
 * AmpVoicing.
 */
#include "AmpVoicing.h"

namespace ampdesign
{

const AmpVoicing& amp1Voicing()
{
    static const AmpVoicing voicing = [] {
        AmpVoicing v;
        v.amp = 1;
        v.description = "British-style crunch to lead: full lows, forward mids, moderate gain";
        // These are the shares of the lows removed at gain 1.0 and 10.0. The README prints the
        // floor as 20 log10(1 − share), so 0.3 gives -3.1 dB and 0.6 gives -8.0 dB.
        v.bassCut[0] = 0.3;
        v.bassCut[1] = 0.6;
        v.bassCutHz = 332.0;
        v.inputTrebleCutHz[0] = 8700.0;
        v.inputTrebleCutHz[1] = 1900.0;
        v.stage1DriveDb[0] = -7.5;
        v.stage1DriveDb[1] = 10.5;
        v.stage1DriveDb[2] = 28.5;
        v.stage1Bias = 0.25;
        v.interstageSmoothing[0] = 1.0;
        v.interstageSmoothing[1] = 7.0;
        v.stage2DriveDb[0] = -2.0;
        v.stage2DriveDb[1] = 6.0;
        v.stage2Bias = 0.15;
        v.midDb = 3.5;
        v.midHz = 1500.0;
        v.midQuality = 0.5;
        v.outputTrebleCutHz[0] = 10000.0;
        v.outputTrebleCutHz[1] = 6000.0;
        v.outputLowCutHz = 35.0;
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
        v.bassCutHz = 185.0;
        v.inputTrebleCutHz[0] = 8700.0;
        v.inputTrebleCutHz[1] = 800.0;
        v.stage1DriveDb[0] = -10.5;
        v.stage1DriveDb[1] = 12.5;
        v.stage1DriveDb[2] = 36.0;
        v.stage1Bias = 0.4;
        v.interstageSmoothing[0] = 1.0;
        v.interstageSmoothing[1] = 7.0;
        v.stage2DriveDb[0] = 0.0;
        v.stage2DriveDb[1] = 4.0;
        v.stage2Bias = 0.3;
        v.midDb = -1.5;
        v.midHz = 1000.0;
        v.midQuality = 0.7;
        // Only amp 2 sets a treble shelf. Amp 1 keeps trebleDb at 0.0, which the README's
        // tone-stack cell treats as no shelf.
        v.trebleDb = 2.0;
        v.trebleHz = 3000.0;
        v.outputTrebleCutHz[0] = 10000.0;
        v.outputTrebleCutHz[1] = 6000.0;
        v.outputLowCutHz = 35.0;
        v.loudnessDb[0] = -14.5;
        v.loudnessDb[1] = -12.0;
        return v;
    }();
    return voicing;
}

} // namespace ampdesign
