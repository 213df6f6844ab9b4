/*
 * Checks that every image the editor draws is embedded in BinaryData as an 8-bit RGBA PNG that
 * decodes to its listed pixel size with alpha. It also checks that the two dial images hold only a
 * centred pointer above their middle, and that the preview sheet is not embedded. The editorImages
 * table drives one parameterised suite, with one instance per entry named after its resource.
 */
#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{

struct EditorImage
{
    const char* resource;
    int width, height;
};

// Lets gtest print a failing parameter by its resource name.
std::ostream& operator<< (std::ostream& out, const EditorImage& image)
{
    return out << image.resource;
}

// Every image the editor draws, with the pixel size its layout is built on.
const EditorImage editorImages[] = {
    { "VexmireBackground_png", 980, 980 },
    { "Vexmirebglight_png", 980, 980 },
    { "buttonbig_png", 406, 409 },
    { "rotary_png", 57, 58 },
    { "buttonbigdial_png", 499, 500 },
    { "rotarydial_png", 55, 55 },
    { "resize_png", 56, 55 },
    { "resizehover_png", 56, 55 },
    { "settingsgear_png", 53, 52 },
    { "settingsgearhover_png", 53, 52 },
    { "buttongainon_png", 108, 69 },
    { "buttongainoff_png", 108, 69 },
    { "buttongateon_png", 104, 63 },
    { "buttongateoff_png", 104, 63 },
    { "button_eq_on_png", 105, 66 },
    { "button_eq_off_png", 105, 66 },
    { "button_ir_on_png", 106, 64 },
    { "button_ir_off_png", 106, 64 },
    { "button_reverb_on_png", 108, 67 },
    { "button_reverb_off_png", 108, 67 },
    { "button_P1_on_png", 108, 69 },
    { "button_P1_off_png", 108, 69 },
    { "button_P2_on_png", 104, 63 },
    { "button_P2_off_png", 104, 63 },
    { "button_P3_on_png", 105, 66 },
    { "button_P3_off_png", 105, 66 },
    { "button_P4_on_png", 106, 64 },
    { "button_P4_off_png", 106, 64 },
    { "button_P5_on_png", 108, 67 },
    { "button_P5_off_png", 108, 67 },
};

// Returns an invalid image both when the resource is missing and when decoding fails, so callers
// need only check isValid().
juce::Image decodeResource (const char* resource)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resource, size);
    if (data == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

class EditorImagesTest : public ::testing::TestWithParam<EditorImage>
{
};

TEST_P (EditorImagesTest, isEmbeddedAsEightBitRgbaPng)
{
    int size = 0;
    const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource (GetParam().resource, size));
    ASSERT_NE (data, nullptr) << "not embedded";
    // A PNG's 8-byte signature plus the IHDR chunk's length, type, 13 data bytes and CRC take 33
    // bytes, so anything shorter cannot hold the header read below.
    ASSERT_GT (size, 33);

    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_EQ (std::memcmp (data, signature, sizeof (signature)), 0);
    // IHDR's type follows the signature and the chunk's 4-byte length, so it sits at byte 12.
    // Width and height follow at bytes 16 to 23, which puts bit depth at 24 and colour type at 25.
    EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0);
    EXPECT_EQ (data[24], 8) << "bit depth";
    EXPECT_EQ (data[25], 6) << "colour type (6 = RGBA)";
}

TEST_P (EditorImagesTest, decodesAtItsPixelSizeWithAlpha)
{
    const auto image = decodeResource (GetParam().resource);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), GetParam().width);
    EXPECT_EQ (image.getHeight(), GetParam().height);
    EXPECT_TRUE (image.hasAlphaChannel());
}

INSTANTIATE_TEST_SUITE_P (AllResources, EditorImagesTest, ::testing::ValuesIn (editorImages),
                          [] (const ::testing::TestParamInfo<EditorImage>& info) { return std::string (info.param.resource); });

// A dial is turned about its centre by the knob, so all it may hold is the
// pointer above the centre, pointing at 12 o'clock; the rest must show through.
TEST (EditorDials, holdOnlyAPointerAboveTheCentre)
{
    for (const char* resource : { "buttonbigdial_png", "rotarydial_png" })
    {
        SCOPED_TRACE (resource);
        const auto dial = decodeResource (resource);
        ASSERT_TRUE (dial.isValid());

        // Halo fringes below this alpha are invisible on the dark knob.
        const int visibleAlpha = 16;
        juce::Rectangle<int> visible;
        int opaquePixels = 0;
        for (int y = 0; y < dial.getHeight(); ++y)
            for (int x = 0; x < dial.getWidth(); ++x)
                if (dial.getPixelAt (x, y).getAlpha() > visibleAlpha)
                {
                    ++opaquePixels;
                    // Grows the bounding box of visible pixels one pixel at a time; the first hit
                    // replaces the empty starting rectangle instead of being joined to it.
                    visible = visible.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : visible.getUnion ({ x, y, 1, 1 });
                }

        ASSERT_GT (opaquePixels, 0);
        // The visible pixels must cover under a tenth of the image, e.g. for rotarydial_png, 55 ×
        // 55 / 10 = 302 pixels in integer arithmetic.
        EXPECT_LT (opaquePixels, dial.getWidth() * dial.getHeight() / 10);
        // getBottom is one past the last visible row, so for a 55-pixel-high dial the pointer's
        // last row must be 25 or above (bottom < 27).
        EXPECT_LT (visible.getBottom(), dial.getHeight() / 2) << "pointer reaches below the centre";
        EXPECT_NEAR (visible.toFloat().getCentreX(), dial.getWidth() * 0.5f, 1.0f) << "pointer not at 12 o'clock";
        // The pixel at the exact centre must be transparent enough for the knob to show through.
        EXPECT_LE (dial.getPixelAt (dial.getWidth() / 2, dial.getHeight() / 2).getAlpha(), visibleAlpha);
    }
}

TEST (EditorImageResources, previewSheetIsNotEmbedded)
{
    int size = 0;
    // getNamedResource gives null for a name that is not embedded.
    EXPECT_EQ (BinaryData::getNamedResource ("preview_png", size), nullptr);
}

} // namespace
