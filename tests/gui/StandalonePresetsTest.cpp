#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ImageComparison.h"
#include "StandaloneProgramTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>

namespace
{

// Keys typed through the X server into whichever window has the focus.
class Keyboard
{
public:
    Keyboard() : display (XOpenDisplay (nullptr)) {}
    ~Keyboard()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void type (const juce::String& text) const
    {
        for (const auto character : text)
        {
            const auto keysym = character == ' ' ? XK_space : character == '.' ? XK_period
                                                                               : (KeySym) character;
            press (keysym, juce::CharacterFunctions::isUpperCase (character));
        }
    }

    void pressReturn() const { press (XK_Return, false); }

private:
    void press (KeySym keysym, bool shifted) const
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        const auto code = XKeysymToKeycode (display, keysym);
        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);
        XFlush (display);
        juce::Thread::sleep (20);
    }

    Display* display;
};

// The preset strip of the standalone program, used as a user does: with the
// pointer, the save dialog and the keyboard.
class StandalonePresetsTest : public StandaloneProgramTest
{
protected:
    StandalonePresetsTest() : StandaloneProgramTest ("standalone-presets-home") {}

    static constexpr auto saveDialogTitle = "Please enter the name of the preset to save";

    juce::File presetFolder() const { return home.getChildFile ("Documents/Orvantic/Vexmire Presets"); }
    juce::File presetFile (const juce::String& name) const { return presetFolder().getChildFile (name + ".preset"); }

    std::map<juce::String, juce::String> presetFolderContents() const
    {
        std::map<juce::String, juce::String> contents;
        for (const auto& file : presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            contents[file.getFileName()] = file.isDirectory() ? "(folder)" : file.loadFileAsString();
        return contents;
    }

    // A repeated click on the lit first slot shows the strip.
    void showStrip()
    {
        const auto strip = areaOf ({ 0, 0, 980, 49 });
        const auto before = capture (strip);
        screen.click (window, at ({ 266.0f, 218.0f }));
        ASSERT_TRUE (waitFor ([&] { return ! same (capture (strip), before); })) << "the strip did not show";
        ASSERT_TRUE (waitForStillPicture());
    }

    // "Save", a name typed into the dialog, and Return.
    void saveAs (const juce::String& name)
    {
        screen.click (window, at ({ 101.0f, 24.0f }));
        const auto dialog = screen.waitForWindow (saveDialogTitle, 10000);
        ASSERT_NE (dialog, 0ul) << "no save dialog";
        ASSERT_TRUE (waitForStillWindow (dialog));
        // JUCE's own dialog: its name box lies above the buttons.
        const auto size = screen.screenBounds (dialog);
        screen.click (dialog, { size.getWidth() / 2, size.getHeight() - 64 });
        const auto empty = screen.capture (dialog);
        keyboard.type (name);
        // The keys arrive in order, so Return comes after the whole name
        // (the caret blinks: the dialog is never still).
        ASSERT_TRUE (waitFor ([&] { return ! same (screen.capture (dialog), empty); })) << "the name does not show";
        ImageComparison::writePng (screen.capture (dialog), renders.getChildFile ("standalone-save-dialog.png"));
        keyboard.pressReturn();
        ASSERT_TRUE (waitFor ([this] { return screen.findWindow (saveDialogTitle) == 0; })) << "the save dialog stays open";
    }

    void clickDelete() { screen.click (window, at ({ 878.0f, 24.0f })); }

    // The message titled title shows, still, and goes into the renders as
    // renderName; the folder holds what it held before.
    void expectMessageAndNoChange (const juce::String& title, const juce::String& renderName, const std::map<juce::String, juce::String>& before)
    {
        const auto message = screen.waitForWindow (title, 5000);
        ASSERT_NE (message, 0ul) << "no message \"" << title << "\"";
        ASSERT_TRUE (waitForStillWindow (message));
        EXPECT_TRUE (ImageComparison::writePng (screen.capture (message), renders.getChildFile (renderName)));
        EXPECT_EQ (presetFolderContents(), before);
    }

    // Escape goes to the window with the keyboard focus, which a loaded
    // machine may give a message a moment after it is drawn: pressed until
    // the message goes.
    bool dismissWithEscape (const juce::String& title)
    {
        for (int attempt = 0; attempt < 10 && screen.findWindow (title) != 0; ++attempt)
        {
            screen.pressEscape();
            waitFor ([&] { return screen.findWindow (title) == 0; }, 1500);
        }
        return screen.findWindow (title) == 0;
    }

    Keyboard keyboard;
};

TEST_F (StandalonePresetsTest, aDottedNameKeepsItsWholeNameAndTheNextSaveLeavesItAlone)
{
    ASSERT_NO_FATAL_FAILURE (showStrip());

    ASSERT_NO_FATAL_FAILURE (saveAs ("Riff v1.2"));
    ASSERT_TRUE (waitFor ([this] { return presetFile ("Riff v1.2").existsAsFile(); })) << "Riff v1.2.preset was not written";
    EXPECT_FALSE (presetFile ("Riff v1").exists());
    const auto first = presetFile ("Riff v1.2").loadFileAsString();

    // Another sound: the wheel over the large knob turns the gain.
    screen.scroll (window, at ({ 490.0f, 420.0f }), 6);
    ASSERT_TRUE (waitForStillPicture());

    ASSERT_NO_FATAL_FAILURE (saveAs ("Riff v1.3"));
    ASSERT_TRUE (waitFor ([this] { return presetFile ("Riff v1.3").existsAsFile(); })) << "Riff v1.3.preset was not written";
    EXPECT_EQ (presetFile ("Riff v1.2").loadFileAsString(), first) << "the second save touched the first";
    EXPECT_NE (presetFile ("Riff v1.3").loadFileAsString(), first);
    EXPECT_TRUE (program.isRunning());
}

TEST_F (StandalonePresetsTest, aBlankNameIsRefusedWithAMessage)
{
    ASSERT_NO_FATAL_FAILURE (showStrip());
    const auto before = presetFolderContents();

    ASSERT_NO_FATAL_FAILURE (saveAs ("   "));
    ASSERT_NO_FATAL_FAILURE (expectMessageAndNoChange ("Preset not saved", "standalone-blank-name-refused.png", before));

    EXPECT_TRUE (dismissWithEscape ("Preset not saved"));
}

TEST_F (StandalonePresetsTest, deleteRefusesAFactoryPresetAndRemovesYourOwn)
{
    ASSERT_NO_FATAL_FAILURE (showStrip());
    // The first slot's factory preset is current.
    const auto before = presetFolderContents();
    ASSERT_EQ (before.count ("Planet Crusher.preset"), 1u);

    clickDelete();
    ASSERT_NO_FATAL_FAILURE (expectMessageAndNoChange ("Preset not deleted", "standalone-factory-delete-refused.png", before));
    ASSERT_TRUE (dismissWithEscape ("Preset not deleted"));
    EXPECT_EQ (presetFolderContents(), before);

    // One's own preset goes, without a message.
    ASSERT_NO_FATAL_FAILURE (saveAs ("Mine"));
    ASSERT_TRUE (waitFor ([this] { return presetFile ("Mine").existsAsFile(); }));
    ASSERT_TRUE (waitForStillPicture());
    clickDelete();
    EXPECT_TRUE (waitFor ([this] { return ! presetFile ("Mine").exists(); })) << "Mine.preset was not deleted";
    EXPECT_EQ (screen.findWindow ("Preset not deleted"), 0ul);
    EXPECT_EQ (presetFolderContents(), before);
}

} // namespace
