#include "gui/EqAudioProcessorEditor.h"

#include "BinaryData.h"
#include "gui/AudioSettingsPanel.h"
#include "gui/EditorFonts.h"
#include "gui/ImagePlacement.h"
#include "gui/WindowOnScreen.h"
#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"

#include <juce_audio_utils/juce_audio_utils.h>
// After the device and player classes it is built on.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cmath>
#include <optional>

namespace
{

juce::Image imageFromCache (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// An image drawn at a design position: x and y scaled and truncated, its
// pixel size scaled and truncated.
void drawScaledImage (juce::Graphics& g, const juce::Image& image, Gui::placement::DesignPoint corner, double scale)
{
    const auto x = (double) corner.x, y = (double) corner.y;
    g.drawImageWithin (image, (int) (x * scale), (int) (y * scale), (int) (image.getWidth() * scale),
                       (int) (image.getHeight() * scale), juce::RectanglePlacement::stretchToFit);
}

void placeRelative (juce::Component& component, Gui::placement::Fractions fractions)
{
    component.setBoundsRelative (fractions.x, fractions.y, fractions.width, fractions.height);
}

// A level of 0 dB or more lights the lamp; nothing but a click on it puts it
// out again. A level that is not a number compares false and lights nothing.
// Repaints the meter and the lamp only where what they draw has changed, and
// only while the window can be seen (a minimised or hidden window is drawn
// whole when it shows again).
void showLevel (juce::Component& editor, Gui::HorizontalMeter& meter, Gui::clipIndicator& lamp, float levelDb)
{
    const bool barMoved = meter.setLevel (levelDb);
    const bool lampLit = levelDb >= 0.0f && lamp.latch();

    if ((barMoved || lampLit) && editor.isShowing())
    {
        if (barMoved)
            meter.repaint();
        if (lampLit)
            lamp.repaint();
    }
}

// The shell of the standalone program, once its window is on the desktop.
juce::StandalonePluginHolder* standaloneShell()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (desktop.getComponent (i)))
            return window->getPluginHolder();
    return nullptr;
}

constexpr int settingsWidth = 500;
constexpr int settingsHeight = 550;
const juce::Colour settingsBackground { 0xff050505 };

} // namespace

EqAudioProcessorEditor::ResizeButton::ResizeButton()
    : HoverImageButton ("ResizeButton",
                        imageFromCache (BinaryData::resize_png, BinaryData::resize_pngSize),
                        imageFromCache (BinaryData::resizehover_png, BinaryData::resizehover_pngSize))
{
}

EqAudioProcessorEditor::SettingsButton::SettingsButton()
    : HoverImageButton ("SettingsButton",
                        imageFromCache (BinaryData::settingsgear_png, BinaryData::settingsgear_pngSize),
                        imageFromCache (BinaryData::settingsgearhover_png, BinaryData::settingsgearhover_pngSize))
{
}

const juce::String EqAudioProcessorEditor::noDeviceText =
    "No audio device was found. Choose one in the settings: the gear at the bottom left.";

EqAudioProcessorEditor::EqAudioProcessorEditor (EqAudioProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (owner),
      editorScale (owner.uiScale),
      parameterState (state),
      stateTree (state.state),
      audioProcessor (owner),
      centralComponents (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize, owner, state,
                         BinaryData::rotarydial_png, BinaryData::rotarydial_pngSize)
{
    inputLevelMeter.level = -60.0f;
    outputLevelMeter.level = -60.0f;
    inputClipLamp.level = -60.0f;
    outputClipLamp.level = -60.0f;
    inputClipLamp.clipped = false;
    outputClipLamp.clipped = false;

    // At the editor's sizes the meters and the lamps (at most 3 pixels high)
    // paint every pixel they cover, so the timer's repaints need not redraw
    // the artwork behind them.
    for (juce::Component* display : { static_cast<juce::Component*> (&inputLevelMeter), static_cast<juce::Component*> (&outputLevelMeter),
                                      static_cast<juce::Component*> (&inputClipLamp), static_cast<juce::Component*> (&outputClipLamp) })
        display->setOpaque (true);

    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        addAndMakeVisible (settingsButton);
        settingsButton.addListener (this);

        // Shown once the shell is known to have no device (watchAudioDevices).
        addChildComponent (noDeviceNotice);
        noDeviceNotice.setText (noDeviceText, juce::dontSendNotification);
        noDeviceNotice.setJustificationType (juce::Justification::centred);
        noDeviceNotice.setColour (juce::Label::textColourId, juce::Colour (0xffffc600));
        noDeviceNotice.setInterceptsMouseClicks (false, false);
    }

    startTimer (tickMs);

    addAndMakeVisible (inputLevelMeter);
    addAndMakeVisible (outputLevelMeter);
    addAndMakeVisible (inputClipLamp);
    addAndMakeVisible (outputClipLamp);
    addAndMakeVisible (centralComponents);
    resizeButton.addListener (this);
    addAndMakeVisible (resizeButton);

    setSize ((int) (designWidth * editorScale), (int) (designHeight * editorScale));
}

void EqAudioProcessorEditor::selectMainKnobButton (int index)
{
    centralComponents.clickButtonForSync (centralComponents.bottomButtons[index]);
}

EqAudioProcessorEditor::~EqAudioProcessorEditor()
{
    if (audioProcessor.openEditor == this)
        audioProcessor.openEditor = nullptr;
    stopTimer();
    if (audioDevices != nullptr)
        audioDevices->removeChangeListener (this);
    settingsButton.removeListener (this);
    resizeButton.removeListener (this);
    if (settingsDialog != nullptr)
        delete settingsDialog.getComponent();
}

void EqAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Drawn, so seen again.
    if (getTimerInterval() == hiddenTickMs)
        startTimer (restingTickMs);

    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);

    const double s = editorScale;

    backgroundImage = imageFromCache (BinaryData::VexmireBackground_png, BinaryData::VexmireBackground_pngSize);
    g.drawImageWithin (backgroundImage, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::stretchToFit);

    lightLinesImage = imageFromCache (BinaryData::Vexmirebglight_png, BinaryData::Vexmirebglight_pngSize);
    const double linesWidth = lightLinesImage.getWidth() * s;
    const double linesHeight = lightLinesImage.getHeight() * s;
    g.drawImageWithin (lightLinesImage, (int) ((getWidth() - linesWidth) * 0.5), (int) ((getHeight() - linesHeight) * 0.5),
                       (int) linesWidth, (int) linesHeight, juce::RectanglePlacement::stretchToFit);

    bigKnobBodyImage = imageFromCache (BinaryData::buttonbig_png, BinaryData::buttonbig_pngSize);
    drawScaledImage (g, bigKnobBodyImage, Gui::placement::bigKnobBody, s);

    inputKnobBodyImage = imageFromCache (BinaryData::rotary_png, BinaryData::rotary_pngSize);
    drawScaledImage (g, inputKnobBodyImage, Gui::placement::inputKnobBody, s);

    outputKnobBodyImage = imageFromCache (BinaryData::rotary_png, BinaryData::rotary_pngSize);
    drawScaledImage (g, outputKnobBodyImage, Gui::placement::outputKnobBody, s);
}

void EqAudioProcessorEditor::resized()
{
    centralComponents.setBounds (0, 0, getWidth(), getHeight());
    centralComponents.toBack();

    // Fractions of the window; JUCE rounds each of x, y, width and height.
    placeRelative (inputLevelMeter, Gui::placement::inputMeter);
    placeRelative (inputClipLamp, Gui::placement::inputClipLamp);
    placeRelative (outputLevelMeter, Gui::placement::outputMeter);
    placeRelative (outputClipLamp, Gui::placement::outputClipLamp);
    placeRelative (resizeButton, Gui::placement::resizeButton);
    placeRelative (settingsButton, Gui::placement::settingsButton);
    placeRelative (noDeviceNotice, Gui::placement::noDeviceNotice);
    noDeviceNotice.setFont (Gui::editorFont ("Arial", (float) (17.0 * editorScale), juce::Font::bold));
}

void EqAudioProcessorEditor::timerCallback()
{
    // At rest, with no signal and nothing changed, a tick draws nothing.
    showLevel (*this, inputLevelMeter, inputClipLamp, audioProcessor.getInputLevelDb());
    showLevel (*this, outputLevelMeter, outputClipLamp, audioProcessor.getOutputLevelDb());

    // A signal brings the meters back to every tick at once.
    const bool silent = inputLevelMeter.level <= -60.0f && outputLevelMeter.level <= -60.0f;
    if (! silent && getTimerInterval() != tickMs)
        chooseTickRate (false);
    else if (--ticksUntilRateCheck <= 0)
        chooseTickRate (silent);

    if (audioDevices == nullptr && audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        watchAudioDevices();

    // Once, at the first tick: by then the host or the shell has made this the
    // processor's active editor, which a recalled preset's main-knob update needs.
    if (centralComponents.hasRestoredButtons())
        return;

    const juce::ScopedLock stateAccess (audioProcessor.stateLock);

    // Stored with the state and the presets saved from it; nothing reads it.
    if (! stateTree.hasProperty (StateKey::firstLoad))
        stateTree.setProperty (StateKey::firstLoad, false, nullptr);

    centralComponents.restoreStoredButtons();
}

void EqAudioProcessorEditor::chooseTickRate (bool silent)
{
    // A timer stopped from outside (a test's own ticks) stays stopped.
    if (! isTimerRunning())
        return;

    // Each tick wakes the program, whether it draws or not. With no signal
    // the meters are only watched for one to start; whether the window can be
    // seen is a question to the window system, asked a few times a second.
    int period = tickMs;
    if (silent && centralComponents.hasRestoredButtons())
        period = isShowing() ? restingTickMs : hiddenTickMs;

    if (getTimerInterval() != period)
        startTimer (period);
    ticksUntilRateCheck = rateCheckMs / period;
}

void EqAudioProcessorEditor::watchAudioDevices()
{
    auto* shell = standaloneShell();
    if (shell == nullptr)
        return;

    audioDevices = &shell->deviceManager;
    audioDevices->addChangeListener (this);
    showAudioDeviceState();
}

void EqAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showAudioDeviceState();
}

void EqAudioProcessorEditor::showAudioDeviceState()
{
    noDeviceNotice.setVisible (audioDevices != nullptr && audioDevices->getCurrentAudioDevice() == nullptr);
}

void EqAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &resizeButton)
        toggleScale();
    else if (button == &settingsButton)
        openAudioSettings();
}

void EqAudioProcessorEditor::toggleScale()
{
    const bool standalone = audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    const int smallSize = (int) (designWidth * 0.75);
    const bool growing = editorScale <= 0.75;

    // The standalone window grows from its top-left corner with the editor.
    // On a screen too small for the whole design with the shell's banner and
    // the title bar (980 + 30 + the frame is more than a 1024-pixel screen
    // holds), full size is as large as the screen allows.
    int size = smallSize;
    if (growing)
        size = standalone ? Gui::largestFittingSquare (*this, designWidth, smallSize) : designWidth;

    const double newScale = growing ? (size == designWidth ? 1.0 : size / (double) designWidth) : 0.75;
    editorScale = newScale;
    centralComponents.centralScale = newScale;

    setBounds (getX(), getY(), size, size);
    resized();
    repaint();

    // Full size must not leave the gear or the arrows off the screen.
    if (standalone)
        Gui::keepWindowOnScreen (*this);
}

void EqAudioProcessorEditor::openAudioSettings()
{
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    // The standalone program always has its main window; without one there is
    // no device manager to show.
    auto* holder = standaloneShell();
    if (holder == nullptr)
        return;

    // The shell mutes the input of a program that could feed back, and its
    // banner says so; this dialog then has the switch to unmute it.
    std::optional<juce::Value> muteInput;
    if (holder->getProcessorHasPotentialFeedbackLoop())
        muteInput = holder->getMuteInputValue();

    auto panel = std::make_unique<AudioSettingsPanel> (holder->deviceManager, muteInput);
    panel->setLookAndFeel (&settingsLookAndFeel);
    panel->setSize (settingsWidth, settingsHeight);
    panel->fitToSelector();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Settings";
    options.dialogBackgroundColour = settingsBackground;
    options.content.setOwned (panel.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    settingsDialog = options.launchAsync();
}
