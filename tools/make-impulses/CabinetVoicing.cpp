/*
 * Holds the eighteen factory cabinet recipes and a helper that fills one recipe from a flat
 * argument list. factoryVoicings builds the table once, on its first call, as a function-local
 * static and hands out a reference to it, so callers read the same objects in number order for the
 * life of the program. Each recipe's seed depends only on its number, so its break-up modes come
 * out the same on every run. The helper leaves breakUpDb alone, so every recipe keeps the struct's
 * default.
 */
#include "CabinetVoicing.h"

namespace cabinet
{

namespace
{

// The arguments are positional, and after the fifth they are all doubles, so two swapped values
// still compile. Their order must match both this parameter list and the column header in the
// table below.
CabinetVoicing voicing (int number, const char* character, int sampleCount, bool openBack, int speakers,
                        double lowCutHz, double resonanceHz, double resonanceDb, double resonanceQ,
                        double lowMidHz, double lowMidDb, double lowMidQ, double presenceHz,
                        double presenceDb, double presenceQ, double rollOffHz, double reflectionMs,
                        double reflectionGain)
{
    CabinetVoicing v;
    v.number = number;
    v.character = character;
    v.sampleCount = sampleCount;
    v.openBack = openBack;
    v.speakers = speakers;
    v.lowCutHz = lowCutHz;
    v.resonanceHz = resonanceHz;
    v.resonanceDb = resonanceDb;
    v.resonanceQ = resonanceQ;
    v.lowMidHz = lowMidHz;
    v.lowMidDb = lowMidDb;
    v.lowMidQ = lowMidQ;
    v.presenceHz = presenceHz;
    v.presenceDb = presenceDb;
    v.presenceQ = presenceQ;
    v.rollOffHz = rollOffHz;
    v.reflectionMs = reflectionMs;
    v.reflectionGain = reflectionGain;
    // The number is widened before the multiply, and each step of one in number moves the seed by
    // 7919. Number 1 gets the base plus 7919 and number 2 the base plus 15838, so the eighteen
    // seeds all differ.
    v.seed = 0x5eed0000u + static_cast<uint64_t> (number) * 7919u;
    return v;
}

// 24000 samples are half a second at the renderer's 48000 Hz. Both lengths run past the renderer's
// fade end at sample 6000, so everything after that is stored as zeros.
constexpr int longIr = 24000;
// 0.2 s. The blob is then 8 + 4 × 9600 = 38408 bytes.
constexpr int shortIr = 9600; // numbers 8, 9, 12, 13 and 17

} // namespace

// Closed backs carry zero reflection delay and gain; the renderer reads those two only when
// openBack is set. The language guarantees that the static is built once, even with concurrent
// first calls.
const std::vector<CabinetVoicing>& factoryVoicings()
{
    // clang-format off
    static const std::vector<CabinetVoicing> voicings = {
        //      n  character                                                   size    open   spk  cut   res  dB   Q     lowMid dB   Q    pres  dB   Q    roll  refl  gain
        voicing( 1, "4x12 closed back, microphone at the cap edge: balanced, firm low end", longIr, false, 4, 91, 105, 4.84, 2.0, 359, -4.71, 1.0, 2712, 5.63, 1.4, 5400, 0.0, 0.00),
        voicing( 2, "4x12 closed back, microphone on the cone: thick, warm", longIr, false, 4, 92, 90, 7.66, 2.0, 509, -2.00, 1.0, 2935, 2.29, 1.2, 5203, 0.0, 0.00),
        voicing( 3, "4x12 closed back, microphone at the cone edge: dark, smooth", longIr, false, 4, 89, 100, 5.95, 1.8, 350, -1.00, 1.0, 2200, 2.21, 1.2, 4230, 0.0, 0.00),
        voicing( 4, "2x12 closed back, microphone at the cap edge: tight, forward", longIr, false, 2, 109, 109, 3.31, 1.8, 630, -3.93, 1.0, 3990, 5.62, 1.4, 4872, 0.0, 0.00),
        voicing( 5, "2x12 open back, microphone at the centre: open, airy, light bass", longIr, true, 2, 99, 120, 3.60, 1.2, 772, 1.88, 1.0, 3000, 4.00, 1.3, 6165, 1.6, 0.35),
        voicing( 6, "1x12 open back, microphone at the cap edge: chimey, mid honk", longIr, true, 1, 104, 130, 3.02, 1.2, 690, 3.22, 1.2, 2311, 2.40, 1.3, 5482, 1.2, 0.30),
        voicing( 7, "1x12 closed back, microphone at the centre: bright, focused", longIr, false, 1, 114, 119, 3.04, 1.8, 412, -2.00, 1.0, 3266, 6.91, 1.5, 6300, 0.0, 0.00),
        voicing( 8, "1x10 open back, microphone at the centre: small, nasal, bright", shortIr, true, 1, 126, 147, 3.05, 1.2, 1052, 2.97, 1.2, 3461, 3.70, 1.3, 5737, 1.0, 0.30),
        voicing( 9, "2x10 open back, microphone at the cone edge: soft, rounded", shortIr, true, 2, 117, 142, 3.00, 1.2, 800, 2.70, 1.0, 2341, 1.76, 1.2, 4055, 1.3, 0.30),
        voicing(10, "4x12 closed back, microphone 45 degrees off axis: darkest, heavy", longIr, false, 4, 99, 100, 5.00, 2.0, 380, -3.00, 1.0, 2000, 2.00, 1.1, 3734, 0.0, 0.00),
        voicing(11, "4x10 closed back, microphone at the centre: punchy, bright mids", longIr, false, 4, 101, 124, 5.15, 1.8, 593, -1.01, 1.0, 2320, 2.26, 1.4, 6199, 0.0, 0.00),
        voicing(12, "1x12 small closed back, microphone at the cap edge: boxy low mids", shortIr, false, 1, 119, 132, 5.90, 2.2, 408, 1.76, 1.2, 3089, 5.22, 1.4, 4615, 0.0, 0.00),
        voicing(13, "2x12 open back, microphone on the cone: loose, warm", shortIr, true, 2, 105, 121, 5.44, 1.2, 628, -1.01, 1.0, 2240, 4.66, 1.3, 4930, 1.8, 0.35),
        voicing(14, "4x12 closed back, microphone at the cap: scooped, deep thump", longIr, false, 4, 92, 92, 7.03, 2.5, 672, -6.11, 0.8, 3586, 5.74, 1.5, 5889, 0.0, 0.00),
        voicing(15, "4x12 closed back, microphone at the cap edge: vintage, mid-forward", longIr, false, 4, 100, 110, 4.00, 1.8, 1290, 4.32, 1.0, 2240, 3.74, 1.3, 4500, 0.0, 0.00),
        voicing(16, "2x12 closed back, microphone at the cone edge: round, mellow", longIr, false, 2, 97, 104, 4.29, 1.8, 397, 0.50, 1.0, 2875, 1.00, 1.2, 4859, 0.0, 0.00),
        voicing(17, "1x12 open back, microphone at the edge, backed off: roomy, dark", shortIr, true, 1, 107, 124, 4.33, 1.2, 500, 1.00, 1.0, 2078, 1.47, 1.2, 4300, 2.2, 0.40),
        voicing(18, "4x12 closed back, microphone at the centre of the cap: bright, cutting", longIr, false, 4, 99, 95, 4.12, 2.0, 455, -3.60, 1.0, 3892, 7.61, 1.6, 6809, 0.0, 0.00),
    };
    // clang-format on
    return voicings;
}

} // namespace cabinet
