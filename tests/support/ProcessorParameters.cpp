/*
 * Sets a parameter of a state by id in its own units, through the normalised value a host's
 * automation uses.
 */
#include "ProcessorParameters.h"

#include <stdexcept>

namespace vexmire::test
{

void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

} // namespace vexmire::test
