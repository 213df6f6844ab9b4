#include "gui/CustomRotarySlider.h"

#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/ToneBandGains.h"

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double fullTurn = 2.0 * pi;
constexpr double arcStart = -0.75 * pi; // 0 is 12 o'clock, clockwise positive
constexpr double arcEnd = 0.75 * pi;

// The ring area: the knob's bounds less this fraction of its width on every side.
constexpr float ringInset = 0.093f;
// Inner circle proportion of the solid arc; the glow rings lie above it.
constexpr float smallKnobBase = 0.9f;
constexpr float largeKnobBase = 0.96f;
const juce::Colour amber (0xffffc600);

// Factory impulse responses are items 1 to 18 and "Off" 19 of their selector.
constexpr int factoryIrItemCount = 19;

bool isSmallKnobParameter (const juce::String& id)
{
    return id == ID::inputGain || id == ID::outputGain;
}

juce::Image decodeImage (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// Bounds of the pixels of image that are not fully transparent, widened by a
// border of transparent pixels so that filtering at the edge of the part
// samples transparency, as it does inside the whole image.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    constexpr int border = 2;
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return {};
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1)
        .expanded (border)
        .getIntersection (image.getBounds());
}
} // namespace

// alpha(i) = 0.95 e^(−0.12 i) as float.
const std::array<float, CustomRotarySlider::glowRingCount> CustomRotarySlider::glowAlphas {
    0.949999988f, 0.842574418f, 0.747296453f, 0.662792504f, 0.587844193f, 0.521371067f, 0.462414652f, 0.410124987f,
    0.363748252f, 0.322615743f, 0.286134511f, 0.253778547f, 0.225081369f, 0.199629262f, 0.177055284f, 0.15703395f,
    0.139276609f, 0.123527274f, 0.109558865f, 0.0971699953f, 0.0861820579f, 0.0764366239f, 0.0677932054f, 0.0601271801f,
    0.0533280261f, 0.0472977161f, 0.0419493094f, 0.0372056998f, 0.0329984948f, 0.029267041f, 0.025957536f, 0.0230222698f,
    0.0204189215f, 0.0181099586f, 0.016062092f, 0.0142457979f, 0.0126348892f, 0.0112061417f, 0.00993895624f, 0.00881506316f
};

// increment(i) = 0.012 e^(0.06 i) as float.
const std::array<float, CustomRotarySlider::glowRingCount> CustomRotarySlider::glowIncrements {
    0.0120000001f, 0.0127420388f, 0.0135299619f, 0.0143666081f, 0.0152549902f, 0.0161983054f, 0.0171999522f, 0.0182635393f,
    0.0193928927f, 0.0205920823f, 0.0218654256f, 0.0232175086f, 0.0246531982f, 0.0261776671f, 0.0277964044f, 0.0295152366f,
    0.0313403569f, 0.0332783386f, 0.0353361554f, 0.0375212207f, 0.0398414023f, 0.042305056f, 0.0449210554f, 0.0476988181f,
    0.0506483503f, 0.0537802689f, 0.0571058542f, 0.0606370829f, 0.0643866733f, 0.068368122f, 0.0725957677f, 0.0770848393f,
    0.0818515047f, 0.0869129151f, 0.0922873095f, 0.097994037f, 0.104053654f, 0.110487968f, 0.117320165f, 0.12457484f
};

CustomRotarySlider::CustomRotarySlider (const void* dialImageData, int dialImageSize,
                                        EqAudioProcessor& owner,
                                        juce::AudioProcessorValueTreeState& state,
                                        Gui::PresetPanel* panel,
                                        juce::Label* firstLabel,
                                        juce::Label* secondLabel)
    : pointerImage (decodeImage (dialImageData, dialImageSize)),
      processor (&owner),
      parameterState (&state),
      factoryIrBox (&owner.factoryIrBox),
      presetPanel (panel),
      nameLabel (firstLabel),
      valueLabel (secondLabel)
{
    setSliderStyle (juce::Slider::Rotary);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    if (pointerImage.isValid())
    {
        const auto ink = inkBounds (pointerImage);
        if (! ink.isEmpty())
        {
            // A copy of its own: a clipped image would keep the whole dial's pixels shared.
            dialInk = pointerImage.getClippedImage (ink).createCopy();
            dialInkOrigin = ink.getPosition();
        }
    }
}

CustomRotarySlider::~CustomRotarySlider() = default;

void CustomRotarySlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;

    const auto ringArea = getLocalBounds().toFloat().reduced (ringInset * w);
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();
    const auto p = (getValue() - minimum) / (maximum - minimum);

    double sweep = 0.0;
    if (parameterId == ID::irSelection)
    {
        // A full turn per range, with no glow; the maximum points up like the minimum.
        startAngle = 0.0;
        endAngle = fullTurn;
        sweep = getValue() == maximum ? 0.0 : fullTurn * p;
    }
    else
    {
        startAngle = arcStart;
        endAngle = arcEnd;
        sweep = p * (arcEnd - arcStart);
        const auto base = isSmallKnobParameter (parameterId) ? smallKnobBase : largeKnobBase;
        const auto from = (float) startAngle;
        const auto to = (float) (startAngle + sweep);

        for (int ring = 0; ring < glowRingCount; ++ring)
        {
            juce::Path segment;
            segment.addPieSegment (ringArea, from, to, base + glowIncrements[(size_t) ring]);
            g.setColour (amber.withAlpha (glowAlphas[(size_t) ring]));
            g.fillPath (segment);
        }

        juce::Path solid;
        solid.addPieSegment (ringArea, from, to, base);
        g.setColour (amber);
        g.fillPath (solid);
    }

    if (! pointerImage.isValid() || ! dialInk.isValid())
        return;

    const auto angle = (float) (startAngle + sweep);
    const auto sx = w / (float) pointerImage.getWidth();
    const auto sy = h / (float) pointerImage.getHeight();
    // The dial scaled to fill the knob and turned about its centre; only its visible part is drawn.
    g.drawImageTransformed (dialInk, juce::AffineTransform::translation ((float) dialInkOrigin.x, (float) dialInkOrigin.y)
                                         .scaled (sx, sy)
                                         .rotated (angle, cx, cy));
}

bool CustomRotarySlider::hitTest (int x, int y)
{
    if (hitCircleRadius <= 0.0f)
        return juce::Slider::hitTest (x, y);

    // Pixel centres, so that the circle is symmetric about the knob's centre.
    const juce::Point<float> centre ((float) getWidth() * 0.5f, (float) getHeight() * 0.5f);
    return centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) <= hitCircleRadius;
}

void CustomRotarySlider::valueChanged()
{
    // Without the processor's state lock: an attached knob runs this inside
    // JUCE's notification of its parameter, whose lock a host's restore on
    // another thread takes while it holds the state lock. Nothing here touches
    // the state tree or what a restore writes.
    const auto v = getValue();

    if (! showOnly)
    {
        if (parameterId == ID::ampGain || parameterId == ID::boostGain)
        {
            setAmpGainAsItsTreeValueWould ((float) v);
            processor->selectAmpModel();
        }
        else if (parameterId == ID::irSelection)
        {
            factoryIrBox->setSelectedId (((int) v % factoryIrItemCount) + 1, juce::sendNotificationAsync);
        }
    }

    if (isSmallKnobParameter (parameterId))
    {
        nameLabel->setText (juce::String (v, 1) + " dB", juce::dontSendNotification);
        return;
    }

    juce::String title;
    if (parameterId == ID::reverb)
    {
        title = "REVERB\n";
    }
    else if (parameterId == ID::thickness)
    {
        title = "DECIMATE\n";
        if (! showOnly)
            ToneBandGains::set (processor->toneBandGains, ToneBandGains::Control::thickness, (float) v);
    }
    else if (parameterId == ID::presence)
    {
        title = "SCORCH\n";
        if (! showOnly)
            ToneBandGains::set (processor->toneBandGains, ToneBandGains::Control::presence, (float) v);
    }
    else if (parameterId == ID::noiseGate)
    {
        title = "GATE\n";
    }
    else if (parameterId == ID::ampGain)
    {
        const auto* isAmp1 = parameterState->getRawParameterValue (ID::isAmp1);
        title = isAmp1 != nullptr && isAmp1->load() >= 0.5f ? "GAIN 1\n" : "GAIN 2\n";
    }

    LabelTexts texts;
    if (title.isNotEmpty())
        texts = makeLabelTexts (title, (float) v);

    // A click made by code hands its labels over to the handler that made it.
    if (! processor->programmaticSelection)
    {
        nameLabel->setText (texts.name, juce::dontSendNotification);
        if (valueLabel != nullptr)
            valueLabel->setText (texts.value, juce::dontSendNotification);
    }
    processor->programmaticSelection = false;
}

void CustomRotarySlider::setAmpGainAsItsTreeValueWould (float value)
{
    auto* ampGain = parameterState->getParameter (ID::ampGain);
    if (ampGain != nullptr && parameterState->getRawParameterValue (ID::ampGain)->load() != value)
        ampGain->setValueNotifyingHost (ampGain->convertTo0to1 (value));
}

CustomRotarySlider::LabelTexts CustomRotarySlider::makeLabelTexts (const juce::String& title, float x)
{
    LabelTexts texts;
    texts.name = title;

    if (title == "GAIN 1\n" || title == "GAIN 2\n")
        texts.value = juce::String (x, 1);
    else if (title == "REVERB\n")
        texts.value = juce::String ((int) (x * 100.0f)) + "%"; // single-precision product, truncated
    else if (title == "GATE\n")
        texts.value = (double) x < -99.9 ? juce::String ("OFF") : juce::String (x, 1) + " dB";
    else
        texts.value = juce::String (x, 1) + " dB";

    return texts;
}
