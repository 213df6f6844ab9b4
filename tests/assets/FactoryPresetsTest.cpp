/*
 * Checks the committed factory preset files against the designers' tables, one fixture run per
 * preset index from 0 to 17. Each run parses the file from assets/presets as XML and checks that
 * its bytes match what JUCE's XML writer produces. It also checks that the file holds each of the
 * 24 parameter IDs exactly once, and that parameter values and root attributes match row
 * GetParam() of expectedPresets. Row i must therefore describe Service::factoryPresetNames[i]. A
 * last test compares each embedded BinaryData copy with its committed file byte for byte.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "BinaryData.h"
#include "processor/PresetManager.h"
#include "processor/ParameterIds.h"

#include <map>

namespace
{

// The preset designers' tables: parameter values at their step and the
// user-interface properties of every factory preset, in factory order.
struct ExpectedPreset
{
    double ampGain;
    int amp;
    double thickness, presence, noiseGate, reverb, inputGain, outputGain;
    int irSelection;
    int p1State;
    int irOption, customIROption;
    const char* currentMainKnobID;
    int lastPresetButton, lastBottomButton, presetVisibility;
    const char* savedButton;
    int firstLoad;
};

// clang-format off
const ExpectedPreset expectedPresets[] = {
    {  6.0, 2,  1.2, -0.8, -80.0, 0.00, 0.8,  0.0,  6, 0,  7, 19, ID::irSelection, 2, 3, 1, "ir",   0 },
    {  7.0, 2,  3.7, -0.6, -80.0, 0.00, 0.8,  0.0, 15, 0, 17,  0, ID::presence,     0, 2, 1, "eq",   0 },
    {  7.5, 2,  2.4,  0.2, -80.0, 0.28, 0.8,  0.0, 10, 0, 11, 19, ID::thickness,    3, 2, 1, "eq",   0 },
    {  9.5, 1,  1.7,  1.9, -80.0, 0.00, 0.8,  0.0,  4, 0,  5, 19, ID::irSelection, 2, 3, 1, "ir",   0 },
    {  3.0, 1, -2.2,  3.0, -72.4, 0.41, 0.0,  5.9, 14, 1, 15, 21, ID::ampGain,     2, 0, 1, "gain", 1 },
    {  5.5, 1,  1.5, -1.5, -80.0, 0.00, 0.8,  0.0,  2, 0,  3, 19, ID::irSelection, 2, 3, 1, "ir",   0 },
    { 10.0, 2, -1.1,  6.0, -72.4, 0.13, 0.0,  0.0, 12, 1, 13, 21, ID::presence,     2, 2, 1, "eq",   1 },
    {  1.5, 1,  1.5,  2.5, -86.9, 0.60, 0.8, 11.5, 14, 0, 15,  0, ID::noiseGate,   0, 1, 1, "gate", 0 },
    {  6.0, 2,  1.2,  3.9, -80.0, 0.00, 0.8,  0.0,  7, 0,  8, 19, ID::irSelection, 2, 3, 1, "ir",   0 },
    {  2.5, 1,  1.4,  0.9, -72.4, 0.35, 0.0, 10.7,  6, 1,  7,  0, ID::irSelection, 0, 3, 0, "ir",   1 },
    {  5.0, 1, -0.2,  3.9, -72.4, 0.26, 0.0,  0.0,  9, 1, 10,  0, ID::irSelection, 0, 3, 1, "ir",   1 },
    {  2.0, 1,  1.8,  5.1, -72.4, 0.27, 0.0,  0.0,  4, 1,  5,  0, ID::irSelection, 0, 3, 0, "ir",   1 },
    {  8.5, 1, -1.0,  2.4, -80.8, 0.44, 0.0, -2.9, 15, 1, 16,  0, ID::thickness,    2, 2, 1, "eq",   1 },
    {  7.5, 2,  1.1, -2.1, -72.4, 0.32, 0.0,  0.0, 16, 0, 17,  0, ID::thickness,    2, 2, 1, "eq",   1 },
    {  6.0, 1,  0.7,  5.0, -80.0, 0.14, 0.8,  0.0,  1, 0,  2,  0, ID::presence,     0, 2, 1, "eq",   0 },
    {  5.5, 1,  1.5, -1.5, -80.0, 0.00, 0.8,  0.0,  2, 0,  3, 19, ID::irSelection, 2, 3, 1, "ir",   0 },
    { 10.0, 2,  5.5, -1.1, -80.0, 0.00, 0.8,  0.0, 13, 0, 14, 19, ID::thickness,    2, 2, 1, "eq",   0 },
    {  8.5, 2,  2.3,  1.5, -72.4, 0.09, 0.0,  0.0, 16, 1, 17,  0, ID::ampGain,     2, 0, 1, "gain", 1 },
};
// clang-format on

const char* const parameterIds[] = {
    ID::inputGain,
    ID::outputGain,
    ID::presence,
    ID::thickness,
    ID::reverb,
    ID::ampGain,
    ID::boostGain,
    ID::isAmp1,
    ID::isBoost,
    ID::ampSmooth,
    ID::irSelection,
    ID::customIrSelection,
    ID::modelId,
    ID::noiseGate,
    ID::p1State,
    ID::p2State,
    ID::p3State,
    ID::p4State,
    ID::p5State,
    ID::gainState,
    ID::gateState,
    ID::eqState,
    ID::irVisibility,
    ID::reverbState,
};

// Reads the committed file from the source tree named by VEXMIRE_SOURCE_DIR, not the embedded
// copy.
juce::File presetText (int index)
{
    return juce::File (VEXMIRE_SOURCE_DIR).getChildFile ("assets/presets").getChildFile (Service::factoryPresetNames[index] + ".preset");
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// A preset file holds a parameter's single-precision value printed in full
// (1.200000047683716 for 1.2), which reads back within rounding of the float.
void expectStored (double fileValue, double valueAtStep, const char* id)
{
    // Example: 1.2 becomes 1.2000000476837158 once cast to float, and the file must hold that
    // double within 1e-12, so a value printed straight from the double 1.2 fails.
    EXPECT_NEAR (fileValue, (double) (float) valueAtStep, 1.0e-12) << id;
}

class FactoryPresetText : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // An ASSERT failing in SetUp stops the test before its body runs, so the bodies may
        // dereference root.
        file = presetText (GetParam());
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        root = juce::XmlDocument::parse (file);
        ASSERT_NE (root, nullptr) << file.getFullPathName();
    }

    double parameterValue (const juce::String& id) const
    {
        // Returns the first PARAM whose id matches; duplicates are caught by
        // holdsEveryParameterOnceAsParamChild, not here.
        for (auto* child : root->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child->getDoubleAttribute ("value");

        ADD_FAILURE() << "no PARAM " << id;
        // A NaN result makes every EXPECT_EQ or EXPECT_NEAR against it fail too, so a missing
        // parameter is also reported at the comparison.
        return std::numeric_limits<double>::quiet_NaN();
    }

    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
};

TEST_P (FactoryPresetText, isWhatJucesWriterWritesWithCrLfLines)
{
    const auto bytes = bytesOf (file);
    const auto text = bytes.toString();

    // The file must open with the XML declaration, a blank line and the root element, and end with
    // that element's closing tag and CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEZizeviDov "));
    EXPECT_TRUE (text.endsWith ("</DEZizeviDov>\r\n"));

    for (int position = 0; position < text.length(); ++position)
    {
        if (text[position] == '\n')
        {
            // Every LF must follow a CR; a lone CR is not checked here.
            ASSERT_TRUE (position > 0 && text[position - 1] == '\r') << "bare LF at byte " << position;
        }
    }

    juce::MemoryOutputStream rewritten;
    // Rewriting the parsed tree in the default text format and requiring identical bytes means any
    // hand edit of spacing, attribute order or number formatting fails.
    root->writeTo (rewritten, juce::XmlElement::TextFormat());
    EXPECT_EQ (rewritten.getMemoryBlock(), bytes);
}

TEST_P (FactoryPresetText, holdsEveryParameterOnceAsParamChild)
{
    EXPECT_TRUE (root->hasTagName (StateKey::treeType));

    std::map<juce::String, int> seen;
    for (auto* child : root->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        // Each child needs exactly two attributes, one of them value; the other is read as id. A
        // missing id counts as an empty-string key, which breaks the size check below.
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_TRUE (child->hasAttribute ("value"));
        ++seen[child->getStringAttribute ("id")];
    }

    // Equal sizes, together with each listed ID being seen once, rule out both extra IDs and
    // duplicates.
    EXPECT_EQ (seen.size(), std::size (parameterIds));
    for (const auto* id : parameterIds)
        EXPECT_EQ (seen[id], 1) << id;
}

TEST_P (FactoryPresetText, parametersHoldTheTableValues)
{
    const auto& expected = expectedPresets[GetParam()];

    expectStored (parameterValue (ID::ampGain), expected.ampGain, ID::ampGain);
    // The table's amp is 1 or 2, and only 1 expects isAmp1 to be stored as 1.
    EXPECT_EQ (parameterValue (ID::isAmp1), expected.amp == 1 ? 1.0 : 0.0);
    expectStored (parameterValue (ID::thickness), expected.thickness, ID::thickness);
    expectStored (parameterValue (ID::presence), expected.presence, ID::presence);
    expectStored (parameterValue (ID::noiseGate), expected.noiseGate, ID::noiseGate);
    expectStored (parameterValue (ID::reverb), expected.reverb, ID::reverb);
    expectStored (parameterValue (ID::inputGain), expected.inputGain, ID::inputGain);
    expectStored (parameterValue (ID::outputGain), expected.outputGain, ID::outputGain);
    // The parameter's range ends at 15.
    EXPECT_EQ (parameterValue (ID::irSelection), (double) juce::jmin (expected.irSelection, 15));
    EXPECT_EQ (parameterValue (ID::p1State), (double) expected.p1State);

    // Parameters that every factory preset stores at the same value, compared exactly.
    const std::pair<const char*, double> fixedValues[] = {
        { ID::ampSmooth, 0.0 },
        { ID::boostGain, 1.0 },
        { ID::customIrSelection, 1.0 },
        { ID::gainState, 0.0 },
        { ID::gateState, 0.0 },
        { ID::eqState, 0.0 },
        { ID::reverbState, 0.0 },
        { ID::irVisibility, 0.0 },
        { ID::isBoost, 0.0 },
        { ID::modelId, 0.0 },
        { ID::p2State, 0.0 },
        { ID::p3State, 0.0 },
        { ID::p4State, 0.0 },
        { ID::p5State, 0.0 },
    };
    for (const auto& [id, value] : fixedValues)
        EXPECT_EQ (parameterValue (id), value) << id;
}

TEST_P (FactoryPresetText, propertiesHoldTheTableValues)
{
    const auto& expected = expectedPresets[GetParam()];
    // Flags a missing attribute but still returns its (empty) string, so the comparison that
    // follows also runs.
    const auto property = [this] (const char* key) -> juce::String {
        EXPECT_TRUE (root->hasAttribute (key)) << key;
        return root->getStringAttribute (key);
    };

    EXPECT_EQ (property (StateKey::irOption).getIntValue(), expected.irOption);
    EXPECT_EQ (property (StateKey::customIrOption).getIntValue(), expected.customIROption);
    EXPECT_EQ (property (StateKey::currentMainKnobId), expected.currentMainKnobID);
    EXPECT_EQ (property (StateKey::lastPresetButton).getIntValue(), expected.lastPresetButton);
    EXPECT_EQ (property (StateKey::lastBottomButton).getIntValue(), expected.lastBottomButton);
    EXPECT_EQ (property (StateKey::presetVisibility).getIntValue(), expected.presetVisibility);
    EXPECT_EQ (property (StateKey::savedButton), expected.savedButton);
    EXPECT_EQ (property (StateKey::firstLoad).getIntValue(), expected.firstLoad);

    EXPECT_EQ (property (StateKey::version), "1.0.0");
    EXPECT_EQ (property (StateKey::presetPath), "");
    EXPECT_EQ (property (StateKey::irVisibility).getIntValue(), 0);
    EXPECT_EQ (property (StateKey::lastTouchedDropdown).getIntValue(), 1);
    // lastIr must equal irOption in every preset.
    EXPECT_EQ (property (StateKey::lastIr).getIntValue(), expected.irOption);

    // Only the presence of the preset name and of each slot-name attribute is checked, not their
    // text.
    property (StateKey::presetName);
    for (const auto* key : StateKey::presetSlotNames)
        property (key);
}

INSTANTIATE_TEST_SUITE_P (EveryFactoryPreset, FactoryPresetText, ::testing::Range (0, 18),
                          [] (const ::testing::TestParamInfo<int>& preset) { return Service::factoryPresetNames[preset.param].removeCharacters (" ").toStdString(); });

TEST (FactoryPresetResources, embeddedTextsAreTheCommittedFiles)
{
    // Walks the full name list rather than the table's 18 rows, so every named preset must be
    // embedded.
    for (int index = 0; index < Service::factoryPresetNames.size(); ++index)
    {
        const auto fileName = Service::factoryPresetNames[index] + ".preset";
        const char* data = nullptr;
        int size = 0;

        // Matches by original file name rather than by resource name; if several resources match,
        // the last one is compared.
        for (int resource = 0; resource < BinaryData::namedResourceListSize; ++resource)
            if (fileName == BinaryData::originalFilenames[resource])
                data = BinaryData::getNamedResource (BinaryData::namedResourceList[resource], size);

        ASSERT_NE (data, nullptr) << fileName;
        EXPECT_EQ (juce::MemoryBlock (data, (size_t) size), bytesOf (presetText (index))) << fileName;
    }
}

} // namespace
