#pragma once

// The names of the stored state, each spelt once: the 24 parameter ids and the
// properties of the state tree beside them. They are the keys of every host
// state and preset file ever saved, so a change here breaks stored sessions.
// No JUCE: the preset generator in tools/ writes its files from the same names.

namespace ID
{
// Parameters, in host order: the order is the parameter index a host sees
// (processor/ParameterLayout.cpp).
inline constexpr const char* inputGain = "input gain";
inline constexpr const char* outputGain = "output gain";
inline constexpr const char* presence = "presence";
inline constexpr const char* thickness = "thickness";
inline constexpr const char* reverb = "reverb";
inline constexpr const char* ampGain = "amp gain";
inline constexpr const char* boostGain = "boost gain";
inline constexpr const char* isAmp1 = "is amp 1";
inline constexpr const char* isBoost = "is boost";
inline constexpr const char* ampSmooth = "amp smooth";
inline constexpr const char* irSelection = "ir selection";
inline constexpr const char* customIrSelection = "custom ir selection";
inline constexpr const char* modelId = "model id";
inline constexpr const char* noiseGate = "noise gate";
inline constexpr const char* p1State = "p1 state";
inline constexpr const char* p2State = "p2 state";
inline constexpr const char* p3State = "p3 state";
inline constexpr const char* p4State = "p4 state";
inline constexpr const char* p5State = "p5 state";
inline constexpr const char* gainState = "gain state";
inline constexpr const char* gateState = "gate state";
inline constexpr const char* eqState = "eq state";
inline constexpr const char* irVisibility = "ir visibility";
inline constexpr const char* reverbState = "reverb state";

inline constexpr int parameterCount = 24;
} // namespace ID

namespace StateKey
{
// The type of the state tree, and the root tag of every host state and preset file.
inline constexpr const char* treeType = "DEZizeviDov";

// The properties beside the parameters. Each is absent until its first writer
// sets it; every reader supplies its own default.
inline constexpr const char* presetName = "presetName";
inline constexpr const char* version = "version";
inline constexpr const char* presetPath = "presetPath";
inline constexpr const char* currentMainKnobId = "currentMainKnobID";
inline constexpr const char* lastTouchedDropdown = "lastTouchedDropdown";
inline constexpr const char* irVisibility = "irVisibility";
inline constexpr const char* lastPresetButton = "lastPresetButton";
inline constexpr const char* lastBottomButton = "lastBottomButton";
inline constexpr const char* presetVisibility = "presetVisibility";
inline constexpr const char* irOption = "irOption";
inline constexpr const char* customIrOption = "customIROption";
inline constexpr const char* savedButton = "savedButton";
inline constexpr const char* firstLoad = "firstLoad";
inline constexpr const char* customIr = "customIR";
inline constexpr const char* lastIr = "lastIR";
// The custom item id that the file of "customIR" had when it was selected: a
// stored custom id equal to it names that file, whatever the folder lists now.
inline constexpr const char* customIrId = "customIRId";

// The names of preset slots 1 to 5, at index slot - 1.
inline constexpr int presetSlotCount = 5;
inline constexpr const char* presetSlotNames[presetSlotCount] = { "p1n", "p2n", "p3n", "p4n", "p5n" };
} // namespace StateKey
