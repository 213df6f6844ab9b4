#include "FactoryPresetTable.h"
#include "processor/ParameterIds.h"

// clang-format off
const std::array<FactoryPreset, 18> factoryPresets { {
    //  name              gain amp thick  pres   gate    reverb in   out   irSel p1     irOpt cust knob            lpb lbb  pvis   saved   first
    { "Planet Crusher",   6.0, 2,  1.2,  -0.8,  -80.0,  0.00,  0.8,  0.0,  6,  false,  7, 19, ID::irSelection, 2, 3, true,  "ir",   false },
    { "Hellbound",        7.0, 2,  3.7,  -0.6,  -80.0,  0.00,  0.8,  0.0, 15,  false, 17,  0, ID::presence,     0, 2, true,  "eq",   false },
    { "Bloodshed",        7.5, 2,  2.4,   0.2,  -80.0,  0.28,  0.8,  0.0, 10,  false, 11, 19, ID::thickness,    3, 2, true,  "eq",   false },
    { "Doombringer",      9.5, 1,  1.7,   1.9,  -80.0,  0.00,  0.8,  0.0,  4,  false,  5, 19, ID::irSelection, 2, 3, true,  "ir",   false },
    { "Lushness",         3.0, 1, -2.2,   3.0,  -72.4,  0.41,  0.0,  5.9, 14,  true,  15, 21, ID::ampGain,     2, 0, true,  "gain", true  },
    { "Voidbreaker",      5.5, 1,  1.5,  -1.5,  -80.0,  0.00,  0.8,  0.0,  2,  false,  3, 19, ID::irSelection, 2, 3, true,  "ir",   false },
    { "Killing Fields",  10.0, 2, -1.1,   6.0,  -72.4,  0.13,  0.0,  0.0, 12,  true,  13, 21, ID::presence,     2, 2, true,  "eq",   true  },
    { "Eternal Abyss",    1.5, 1,  1.5,   2.5,  -86.9,  0.60,  0.8, 11.5, 14,  false, 15,  0, ID::noiseGate,   0, 1, true,  "gate", false },
    { "Chaos Scream",     6.0, 2,  1.2,   3.9,  -80.0,  0.00,  0.8,  0.0,  7,  false,  8, 19, ID::irSelection, 2, 3, true,  "ir",   false },
    { "Red Rift",         2.5, 1,  1.4,   0.9,  -72.4,  0.35,  0.0, 10.7,  6,  true,   7,  0, ID::irSelection, 0, 3, false, "ir",   true  },
    { "Bloody Titan",     5.0, 1, -0.2,   3.9,  -72.4,  0.26,  0.0,  0.0,  9,  true,  10,  0, ID::irSelection, 0, 3, true,  "ir",   true  },
    { "Oblivion",         2.0, 1,  1.8,   5.1,  -72.4,  0.27,  0.0,  0.0,  4,  true,   5,  0, ID::irSelection, 0, 3, false, "ir",   true  },
    { "Arise",            8.5, 1, -1.0,   2.4,  -80.8,  0.44,  0.0, -2.9, 15,  true,  16,  0, ID::thickness,    2, 2, true,  "eq",   true  },
    { "Fury",             7.5, 2,  1.1,  -2.1,  -72.4,  0.32,  0.0,  0.0, 16,  false, 17,  0, ID::thickness,    2, 2, true,  "eq",   true  },
    { "Ashen Reign",      6.0, 1,  0.7,   5.0,  -80.0,  0.14,  0.8,  0.0,  1,  false,  2,  0, ID::presence,     0, 2, true,  "eq",   false },
    { "Crumble",          5.5, 1,  1.5,  -1.5,  -80.0,  0.00,  0.8,  0.0,  2,  false,  3, 19, ID::irSelection, 2, 3, true,  "ir",   false },
    { "Exile Hammer",    10.0, 2,  5.5,  -1.1,  -80.0,  0.00,  0.8,  0.0, 13,  false, 14, 19, ID::thickness,    2, 2, true,  "eq",   false },
    { "Inferno Wrath",    8.5, 2,  2.3,   1.5,  -72.4,  0.09,  0.0,  0.0, 16,  true,  17,  0, ID::ampGain,     2, 0, true,  "gain", true  },
} };
// clang-format on
