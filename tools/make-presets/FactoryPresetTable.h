#pragma once

#include <array>

// What one factory preset sets, as the preset designers wrote it down:
// parameter values at their step, and the user-interface properties.
struct FactoryPreset
{
    const char* name;

    // Parameters.
    double ampGain;
    int amp; // 1 or 2: "is amp 1" is true for amp 1
    double thickness;
    double presence;
    double noiseGate; // dB
    double reverb;
    double inputGain; // dB
    double outputGain; // dB
    int irSelection; // as written down; the parameter holds at most 15
    bool p1State;

    // State properties.
    int irOption; // also "lastIR"
    int customIROption;
    const char* currentMainKnobID;
    int lastPresetButton;
    int lastBottomButton;
    bool presetVisibility;
    const char* savedButton;
    bool firstLoad;
};

// In factory order: index i is factory preset i.
extern const std::array<FactoryPreset, 18> factoryPresets;
