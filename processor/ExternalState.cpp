#include "processor/ExternalState.h"

#include <cmath>

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml,
                                  const juce::AudioProcessorValueTreeState& parameterState,
                                  const juce::String& source)
{
    const auto stateType = parameterState.state.getType();
    if (! xml.getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    auto tree = juce::ValueTree::fromXml (xml);
    if (tree.getType() != stateType)
    {
        juce::ValueTree renamed (stateType);
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = renamed;
    }

    static const juce::Identifier parameterType ("PARAM"), idKey ("id"), valueKey ("value");
    for (auto child : tree)
    {
        if (! child.hasType (parameterType) || ! child.hasProperty (valueKey))
            continue;

        const auto id = child[idKey].toString();
        auto* parameter = parameterState.getParameter (id);
        if (parameter == nullptr || std::isfinite ((double) child[valueKey]))
            continue;

        child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        juce::Logger::writeToLog ("Vexmire: \"" + id + "\" in " + source + " is not a finite number; it takes its default");
    }

    return tree;
}
