#include "processor/EmbeddedResource.h"

#include "BinaryData.h"

EmbeddedResource findEmbeddedResource (const juce::String& originalFileName)
{
    // The binary-data symbols are mangled file names; the original names are
    // the stable keys.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (originalFileName != BinaryData::originalFilenames[i])
            continue;

        EmbeddedResource resource;
        resource.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], resource.size);
        return resource;
    }

    return {};
}
