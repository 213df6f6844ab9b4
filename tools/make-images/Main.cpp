// make-images <output folder>: draws every editor image into <folder>/<name>.png
// and the preview sheet into <folder>/preview.png. Same inputs, same bytes.
#include "ArtFonts.h"
#include "ImageCatalogue.h"
#include "PreviewSheet.h"

#include <iostream>
#include <stdexcept>

namespace
{
// Throws std::runtime_error if the file cannot be opened or encoded, which main reports.
void writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because juce::FileOutputStream appends to an existing file instead of
    // truncating it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 means a failure caught below, and 0 means success.
    if (argc != 2)
    {
        std::cerr << "usage: make-images <output folder>\n";
        return 2;
    }

    try
    {
        // A relative argument resolves against the working directory; an absolute one is used as
        // given.
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        // createDirectory also succeeds when the folder already exists.
        if (! folder.createDirectory())
            throw std::runtime_error (("cannot create " + folder.getFullPathName()).toStdString());

        const artwork::ArtFonts fonts;
        // Every image is drawn and size-checked before any file is written.
        const auto images = artwork::ImageCatalogue::drawAll (fonts);
        for (const auto& [name, image] : images)
            writePng (image, folder.getChildFile (name + ".png"));
        writePng (artwork::PreviewSheet::draw (fonts, images), folder.getChildFile ("preview.png"));
        std::cout << "wrote " << images.size() << " images and preview.png to " << folder.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "make-images: " << error.what() << "\n";
        return 1;
    }
}
