/*
 * Checks state trees on their way in and fills in state trees on their way out, both by scanning
 * the "PARAM" children of the root. stateTreeFromXml() checks the root's tag and the path lengths
 * before it builds a tree. It then gives the tree the exact state type and repairs non-finite
 * parameter values. copyStateToWrite() only adds values that the framework's copy left out.
 */
#include "processor/ExternalState.h"

#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
const juce::Identifier parameterType ("PARAM"), idKey ("id"), valueKey ("value");

const juce::Identifier pathKeys[] = { StateKey::presetPath, StateKey::customIr };
} // namespace

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml,
                                  const juce::AudioProcessorValueTreeState& parameterState,
                                  const juce::String& source)
{
    const auto stateType = parameterState.state.getType();
    if (! xml.getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    // Path lengths are checked on the XML element itself, so a refused state never becomes a
    // ValueTree.
    for (const auto& key : pathKeys)
    {
        if (xml.getStringAttribute (key).length() <= maxStatePathLength)
            continue;

        juce::Logger::writeToLog ("Vexmire: refused " + source + ": its \"" + key.toString() + "\" is longer than a path can be");
        return {};
    }

    auto tree = juce::ValueTree::fromXml (xml);
    if (tree.getType() != stateType)
    {
        // Reached when the tag matched only without regard to case: ValueTree types compare
        // case-sensitively, so the content moves under the exact type.
        juce::ValueTree renamed (stateType);
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = renamed;
    }

    for (auto child : tree)
    {
        if (! child.hasType (parameterType) || ! child.hasProperty (valueKey))
            continue;

        const auto id = child[idKey].toString();
        auto* parameter = parameterState.getParameter (id);
        // Unknown ids and finite values pass through unchanged; only a known parameter's
        // non-finite value is replaced.
        if (parameter == nullptr || std::isfinite ((double) child[valueKey]))
            continue;

        // The default is normalised, so it is converted to the parameter's real range, the form in
        // which "value" is stored.
        child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        juce::Logger::writeToLog ("Vexmire: \"" + id + "\" in " + source + " is not a finite number; it takes its default");
    }

    return tree;
}

juce::ValueTree copyStateToWrite (juce::AudioProcessorValueTreeState& parameterState)
{
    auto copy = parameterState.copyState();

    for (auto child : copy)
    {
        // Values already present stay as the copy has them; only missing ones are taken from the
        // live raw value.
        if (! child.hasType (parameterType) || child.hasProperty (valueKey))
            continue;

        if (const auto* value = parameterState.getRawParameterValue (child[idKey].toString()))
            child.setProperty (valueKey, value->load(), nullptr);
    }

    return copy;
}
