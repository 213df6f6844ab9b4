// Writes the factory preset texts: one "<name>.preset" per factory preset,
// each the state tree a processor holds after that preset was set up and
// saved, written by JUCE's XML writer in its default format (CR LF).
//
// Usage: VexmireMakePresets <output folder>

#include "FactoryPresetTable.h"
#include "processor/ParameterIds.h"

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
        { ID::inputGain, preset.inputGain },
        { ID::outputGain, preset.outputGain },
        { ID::presence, preset.presence },
        { ID::thickness, preset.thickness },
        { ID::reverb, preset.reverb },
        { ID::ampGain, preset.ampGain },
        { ID::boostGain, 1.0 },
        { ID::isAmp1, preset.amp == 1 ? 1.0 : 0.0 },
        { ID::isBoost, 0.0 },
        { ID::ampSmooth, 0.0 },
        { ID::irSelection, (double) std::min (preset.irSelection, irSelectionMaximum) },
        { ID::customIrSelection, 1.0 },
        { ID::modelId, 0.0 },
        { ID::noiseGate, preset.noiseGate },
        { ID::p1State, preset.p1State ? 1.0 : 0.0 },
        { ID::p2State, 0.0 },
        { ID::p3State, 0.0 },
        { ID::p4State, 0.0 },
        { ID::p5State, 0.0 },
        { ID::gainState, 0.0 },
        { ID::gateState, 0.0 },
        { ID::eqState, 0.0 },
        { ID::irVisibility, 0.0 },
        { ID::reverbState, 0.0 },
    };
}

juce::ValueTree buildStateTree (const FactoryPreset& preset)
{
    juce::ValueTree tree (StateKey::treeType);

    // Properties in the order a processor's tree first gets them: construction,
    // host save, the impulse-response selector, then the preset save.
    tree.setProperty (StateKey::presetName, preset.name, nullptr);
    tree.setProperty (StateKey::version, "1.0.0", nullptr);
    tree.setProperty (StateKey::presetPath, "", nullptr);
    tree.setProperty (StateKey::lastTouchedDropdown, true, nullptr);
    tree.setProperty (StateKey::currentMainKnobId, preset.currentMainKnobID, nullptr);
    tree.setProperty (StateKey::irVisibility, false, nullptr);
    tree.setProperty (StateKey::lastPresetButton, preset.lastPresetButton, nullptr);
    tree.setProperty (StateKey::lastBottomButton, preset.lastBottomButton, nullptr);
    tree.setProperty (StateKey::presetVisibility, preset.presetVisibility, nullptr);

    for (int slot = 0; slot < 5; ++slot)
        tree.setProperty ("p" + juce::String (slot + 1) + "n", slotNames[slot], nullptr);

    tree.setProperty (StateKey::firstLoad, preset.firstLoad, nullptr);
    tree.setProperty (StateKey::lastIr, preset.irOption, nullptr);
    tree.setProperty (StateKey::irOption, preset.irOption, nullptr);
    tree.setProperty (StateKey::customIrOption, preset.customIROption, nullptr);
    tree.setProperty (StateKey::savedButton, preset.savedButton, nullptr);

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
