#include "gui/EditorFonts.h"

#include "BinaryData.h"

namespace Gui
{
namespace
{
// The installed typeface names, read once, and the embedded stand-ins, built
// when first needed. Deleted with the framework's other shutdown objects, while
// the font engine that owns the faces still exists.
class EmbeddedTypefaces : private juce::DeletedAtShutdown
{
public:
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    bool isInstalled (const juce::String& typefaceName)
    {
        if (! installedNamesRead)
        {
            installedNames = juce::Font::findAllTypefaceNames();
            installedNamesRead = true;
        }
        return installedNames.contains (typefaceName);
    }

    // The embedded face that stands in for typefaceName, or null when there is none.
    juce::Typeface::Ptr standInFor (const juce::String& typefaceName)
    {
        if (typefaceName == "Arial")
            return load (arialStandIn, BinaryData::LiberationSansRegular_ttf, BinaryData::LiberationSansRegular_ttfSize);
        if (typefaceName == "Impact")
            return load (impactStandIn, BinaryData::NotoSansExtraCondensedBlack_ttf,
                         BinaryData::NotoSansExtraCondensedBlack_ttfSize);
        return nullptr;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedTypefaces)

private:
    static juce::Typeface::Ptr load (juce::Typeface::Ptr& face, const char* data, int size)
    {
        if (face == nullptr)
            face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        return face;
    }

    juce::StringArray installedNames;
    bool installedNamesRead = false;
    juce::Typeface::Ptr arialStandIn;
    juce::Typeface::Ptr impactStandIn;
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Font editorFont (const juce::String& typefaceName, float height, int styleFlags)
{
    auto& typefaces = *EmbeddedTypefaces::getInstance();

    if (! typefaces.isInstalled (typefaceName))
        if (auto standIn = typefaces.standInFor (typefaceName))
            return juce::Font (standIn).withHeight (height);

    return juce::Font (typefaceName, height, styleFlags);
}
} // namespace Gui
