#include "CabinetVoicing.h"

namespace cabinet
{

namespace
{

CabinetVoicing voicing(int number, const char* character, int sampleCount, bool openBack, int speakers,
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
    v.seed = 0x5eed0000u + static_cast<uint64_t>(number) * 7919u;
    return v;
}

constexpr int longIr = 24000;
constexpr int shortIr = 9600; // numbers 8, 9, 12, 13 and 17

} // namespace

const std::vector<CabinetVoicing>& factoryVoicings()
{
    // clang-format off
    static const std::vector<CabinetVoicing> voicings = {
        //      n  character                                                   size    open   spk  cut   res  dB   Q     lowMid dB   Q    pres  dB   Q    roll  refl  gain
        voicing( 1, "4x12 closed back, microphone at the cap edge: balanced, firm low end", longIr, false, 4, 94, 105, 5.0, 2.0, 400, -3.0, 1.0, 2800, 5.0, 1.4, 5400, 0.0, 0.0),
        voicing( 2, "4x12 closed back, microphone on the cone: thick, warm", longIr, false, 4, 97, 95, 6.0, 2.0, 500, -2.0, 1.0, 2500, 3.0, 1.2, 4700, 0.0, 0.0),
        voicing( 3, "4x12 closed back, microphone at the cone edge: dark, smooth", longIr, false, 4, 94, 100, 5.0, 1.8, 350, -1.0, 1.0, 2200, 2.0, 1.2, 4300, 0.0, 0.0),
        voicing( 4, "2x12 closed back, microphone at the cap edge: tight, forward", longIr, false, 2, 104, 115, 4.0, 1.8, 600, -2.0, 1.0, 3200, 5.0, 1.4, 5600, 0.0, 0.0),
        voicing( 5, "2x12 open back, microphone at the centre: open, airy, light bass", longIr, true, 2, 100, 120, 4.0, 1.2, 800, 1.5, 1.0, 3000, 4.0, 1.3, 6100, 1.6, 0.35),
        voicing( 6, "1x12 open back, microphone at the cap edge: chimey, mid honk", longIr, true, 1, 110, 130, 4.0, 1.2, 700, 2.0, 1.2, 2600, 4.0, 1.3, 5400, 1.2, 0.30),
        voicing( 7, "1x12 closed back, microphone at the centre: bright, focused", longIr, false, 1, 109, 125, 4.0, 1.8, 450, -2.0, 1.0, 3500, 6.0, 1.5, 6300, 0.0, 0.0),
        voicing( 8, "1x10 open back, microphone at the centre: small, nasal, bright", shortIr, true, 1, 120, 140, 3.5, 1.2, 900, 2.5, 1.2, 3200, 3.0, 1.3, 5200, 1.0, 0.30),
        voicing( 9, "2x10 open back, microphone at the cone edge: soft, rounded", shortIr, true, 2, 115, 135, 4.0, 1.2, 800, 2.0, 1.0, 2400, 2.0, 1.2, 4500, 1.3, 0.30),
        voicing(10, "4x12 closed back, microphone 45 degrees off axis: darkest, heavy", longIr, false, 4, 99, 100, 5.0, 2.0, 380, -3.0, 1.0, 2000, 2.0, 1.1, 4050, 0.0, 0.0),
        voicing(11, "4x10 closed back, microphone at the centre: punchy, bright mids", longIr, false, 4, 104, 120, 4.0, 1.8, 550, -1.0, 1.0, 2900, 4.0, 1.4, 5750, 0.0, 0.0),
        voicing(12, "1x12 small closed back, microphone at the cap edge: boxy low mids", shortIr, false, 1, 119, 135, 5.0, 2.2, 350, 2.5, 1.2, 3000, 4.0, 1.4, 4950, 0.0, 0.0),
        voicing(13, "2x12 open back, microphone on the cone: loose, warm", shortIr, true, 2, 100, 115, 4.0, 1.2, 650, 1.0, 1.0, 2800, 3.0, 1.3, 5050, 1.8, 0.35),
        voicing(14, "4x12 closed back, microphone at the cap: scooped, deep thump", longIr, false, 4, 97, 92, 7.0, 2.5, 600, -5.0, 0.8, 3300, 6.0, 1.5, 5850, 0.0, 0.0),
        voicing(15, "4x12 closed back, microphone at the cap edge: vintage, mid-forward", longIr, false, 4, 99, 110, 4.0, 1.8, 1200, 3.0, 1.0, 2400, 3.0, 1.3, 4500, 0.0, 0.0),
        voicing(16, "2x12 closed back, microphone at the cone edge: round, mellow", longIr, false, 2, 102, 110, 4.0, 1.8, 450, -2.0, 1.0, 2300, 2.0, 1.2, 4500, 0.0, 0.0),
        voicing(17, "1x12 open back, microphone at the edge, backed off: roomy, dark", shortIr, true, 1, 110, 125, 3.5, 1.2, 500, 1.0, 1.0, 2100, 2.0, 1.2, 4300, 2.2, 0.40),
        voicing(18, "4x12 closed back, microphone at the centre of the cap: bright, cutting", longIr, false, 4, 94, 100, 5.0, 2.0, 500, -3.0, 1.0, 3800, 7.0, 1.6, 6300, 0.0, 0.0),
    };
    // clang-format on
    return voicings;
}

} // namespace cabinet
