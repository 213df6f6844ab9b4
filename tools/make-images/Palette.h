#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{

// The few colours the whole design is built from: near-black steel, grey
// engraving, and the amber that the knobs' glow is drawn in.
struct Palette
{
    static inline const juce::Colour amber { 0xffffc600 };
    static inline const juce::Colour amberDeep { 0xffb86a00 };
    static inline const juce::Colour ember { 0xff5a1e00 };
    static inline const juce::Colour steelLight { 0xff3a3a3f };
    static inline const juce::Colour steel { 0xff232326 };
    static inline const juce::Colour steelDark { 0xff141416 };
    static inline const juce::Colour well { 0xff060607 };
    static inline const juce::Colour engraving { 0xff8c8c93 };
    static inline const juce::Colour engravingDim { 0xff55555b };
    static inline const juce::Colour lightLine { 0xfffff1d0 };
};

} // namespace artwork
