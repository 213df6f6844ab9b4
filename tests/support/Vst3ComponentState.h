#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace vexmire::test
{

// The state of a hosted VST3 instance's component, read and written through
// the component's own interface (IComponent::getState and setState), on the
// calling thread, as a host of its own does: JUCE's hosting class would take
// the host's message thread first. The bytes are the plug-in's chunk followed
// by the private data that JUCE's wrapper adds.

inline Steinberg::Vst::IComponent& componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    jassert (visitor.component != nullptr);
    return *visitor.component;
}

inline juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance)
{
    Steinberg::MemoryStream stream;
    if (componentOf (instance).getState (&stream) != Steinberg::kResultOk)
        return {};
    return { stream.getData(), (size_t) stream.getSize() };
}

inline bool setComponentState (juce::AudioPluginInstance& instance, const void* data, size_t size)
{
    Steinberg::MemoryStream stream (const_cast<void*> (data), (Steinberg::TSize) size);
    return componentOf (instance).setState (&stream) == Steinberg::kResultTrue;
}

// The plug-in's own chunk out of a component state: magic, text length, text
// and a zero byte, as copyXmlToBinary packs it.
inline juce::MemoryBlock pluginChunkOf (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 8)
        return {};
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (componentState.getData(), 4));
    return { componentState.getData(), juce::jmin (componentState.getSize(), textLength + 9) };
}

// The plug-in's state tree as text, out of a component state.
inline juce::String pluginStateTextOf (const juce::MemoryBlock& componentState)
{
    const auto chunk = pluginChunkOf (componentState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    return xml != nullptr ? xml->toString() : juce::String ("(no state)");
}

} // namespace vexmire::test
