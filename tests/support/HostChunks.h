#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexmire::test
{

// Text packed the way copyXmlToBinary packs a state: magic, length, the text
// and its zero. Unlike copyXmlToBinary, it takes text that is no valid XML.
inline juce::MemoryBlock packedStateText (const juce::String& text)
{
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt ((int) text.getNumBytesAsUTF8());
    chunk << text;
    chunk.writeByte (0);
    return chunk.getMemoryBlock();
}

// The chunk a JUCE host saves for a VST3 plug-in: the plug-in's own state as
// its component state.
inline juce::MemoryBlock juceHostChunk (const juce::MemoryBlock& componentState)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (hostState, chunk);
    return chunk;
}

} // namespace vexmire::test
