// Writes the factory preset texts: one "<name>.preset" per factory preset,
// each the state tree a processor holds after that preset was set up and
// saved, written by JUCE's XML writer in its default format (CR LF).
//
// Usage: VexmireMakePresets <output folder>

#include "FactoryPresetTable.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
// The processor's default slot names, which every saved state carries.
const char* const slotNames[] = { "Planet Crusher", "Hellbound", "Bloodshed", "Doombringer", "Lushness" };

constexpr int irSelectionMaximum = 15;

std::vector<std::pair<juce::String, double>> parameterValues (const FactoryPreset& preset)
{
    return {
        { "input gain", preset.inputGain },
        { "output gain", preset.outputGain },
        { "presence", preset.presence },
        { "thickness", preset.thickness },
        { "reverb", preset.reverb },
        { "amp gain", preset.ampGain },
        { "boost gain", 1.0 },
        { "is amp 1", preset.amp == 1 ? 1.0 : 0.0 },
        { "is boost", 0.0 },
        { "amp smooth", 0.0 },
        { "ir selection", (double) std::min (preset.irSelection, irSelectionMaximum) },
        { "custom ir selection", 1.0 },
        { "model id", 0.0 },
        { "noise gate", preset.noiseGate },
        { "p1 state", preset.p1State ? 1.0 : 0.0 },
        { "p2 state", 0.0 },
        { "p3 state", 0.0 },
        { "p4 state", 0.0 },
        { "p5 state", 0.0 },
        { "gain state", 0.0 },
        { "gate state", 0.0 },
        { "eq state", 0.0 },
        { "ir visibility", 0.0 },
        { "reverb state", 0.0 },
    };
}

juce::ValueTree buildStateTree (const FactoryPreset& preset)
{
    juce::ValueTree tree ("DEZizeviDov");

    // Properties in the order a processor's tree first gets them: construction,
    // host save, the impulse-response selector, then the preset save.
    tree.setProperty ("presetName", preset.name, nullptr);
    tree.setProperty ("version", "1.0.0", nullptr);
    tree.setProperty ("presetPath", "", nullptr);
    tree.setProperty ("lastTouchedDropdown", true, nullptr);
    tree.setProperty ("currentMainKnobID", preset.currentMainKnobID, nullptr);
    tree.setProperty ("irVisibility", false, nullptr);
    tree.setProperty ("lastPresetButton", preset.lastPresetButton, nullptr);
    tree.setProperty ("lastBottomButton", preset.lastBottomButton, nullptr);
    tree.setProperty ("presetVisibility", preset.presetVisibility, nullptr);

    for (int slot = 0; slot < 5; ++slot)
        tree.setProperty ("p" + juce::String (slot + 1) + "n", slotNames[slot], nullptr);

    tree.setProperty ("firstLoad", preset.firstLoad, nullptr);
    tree.setProperty ("lastIR", preset.irOption, nullptr);
    tree.setProperty ("irOption", preset.irOption, nullptr);
    tree.setProperty ("customIROption", preset.customIROption, nullptr);
    tree.setProperty ("savedButton", preset.savedButton, nullptr);

    // The parameter state keeps its parameters in a map ordered by id and
    // creates the "PARAM" children in that order; each value is the
    // parameter's single-precision value.
    auto values = parameterValues (preset);
    std::sort (values.begin(), values.end(),
               [] (const auto& a, const auto& b) { return a.first.compare (b.first) < 0; });

    for (const auto& [id, value] : values)
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", id, nullptr);
        parameter.setProperty ("value", (double) (float) value, nullptr);
        tree.appendChild (parameter, nullptr);
    }

    return tree;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: VexmireMakePresets <output folder>\n";
        return 2;
    }

    const auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! outputFolder.createDirectory())
    {
        std::cerr << "cannot create " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& preset : factoryPresets)
    {
        const auto file = outputFolder.getChildFile (juce::String (preset.name) + ".preset");
        const auto xml = buildStateTree (preset).createXml();

        if (xml == nullptr || ! xml->writeTo (file, juce::XmlElement::TextFormat()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFileName() << " " << file.getSize() << " bytes\n";
    }

    return 0;
}
