#include "processor/EqAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float meterFloorDb = -100.0f;
// Of the gate's 0.1 dB steps, -100 and -99.9 (whose float lies just below -99.9) leave it off.
constexpr double gateOffBelowDb = -99.9;
// The gate was voiced at this rate and always runs with it, whatever the host's.
constexpr double gateSampleRate = 48000.0;

float levelDb (double sumOfSquares, int numFrames)
{
    const auto rms = std::sqrt ((float) sumOfSquares / (float) numFrames);
    if (rms == 0.0f)
        return meterFloorDb;
    return std::max (meterFloorDb, 20.0f * std::log10 (rms));
}

// A meter falls linearly toward a lower level over its ramp and jumps up at once.
void updateMeter (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& meter,
                  float level,
                  int numFrames,
                  std::atomic<float>& published)
{
    meter.skip (numFrames);
    if (meter.getCurrentValue() > level)
        meter.setTargetValue (level);
    else
        meter.setCurrentAndTargetValue (level);
    published.store (meter.getCurrentValue());
}

// True when no sample is NaN or infinite: 0 × x is NaN exactly for those.
bool allFinite (const float* samples, int numFrames)
{
    float probe = 0.0f;
    for (int frame = 0; frame < numFrames; ++frame)
        probe += samples[frame] * 0.0f;
    return probe == 0.0f;
}

// A NaN or infinite sample would stay for good in every recursive state it
// reaches (bands, reverb combs, gate detector, cross-fade low-pass), so a
// slice that holds one is silenced as a whole. Returns whether it was.
bool silenceUnlessFinite (float* const* channels, int numChannels, int numFrames)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (allFinite (channels[channel], numFrames))
            continue;

        for (int clear = 0; clear < numChannels; ++clear)
            std::fill (channels[clear], channels[clear] + numFrames, 0.0f);
        return true;
    }
    return false;
}

dsp::noise_gate::GateSettings gateSettings (float thresholdDb)
{
    dsp::noise_gate::GateSettings settings;
    settings.time = 0.01;
    settings.thresholdDb = thresholdDb;
    settings.ratio = 0.1;
    settings.openTime = 0.005;
    settings.holdTime = 0.0;
    settings.closeTime = 0.01;
    return settings;
}
} // namespace

void EqAudioProcessor::prepareToPlay (double sampleRate, int)
{
    for (int band = 0; band < 3; ++band)
        dsp::peakingBandSetSampleRate (&toneBands[(size_t) band], (float) sampleRate);

    const auto gainRampSteps = (int) std::floor (sampleRate * 0.2f);
    for (auto* smoother : { &inputGainSmoother, &outputGainSmoother, &midToneGainSmoother })
        smoother->reset (gainRampSteps);

    crossfadeLength = (unsigned int) (sampleRate * 0.2);
    fadeInLength = (unsigned int) (sampleRate * 0.5);

    const auto t = (float) std::tan (9424.77796076938 / sampleRate);
    crossfadeLowpass.b0 = crossfadeLowpass.b1 = t / (t + 1.0f);
    crossfadeLowpass.a1 = (t - 1.0f) / (t + 1.0f);
    crossfadeLowpass.x1 = crossfadeLowpass.y1 = 0.0f;

    const auto meterFallSteps = (int) std::floor (sampleRate * 0.5);
    for (auto* meter : { &inputMeter, &outputMeter })
    {
        meter->reset (meterFallSteps);
        meter->setCurrentAndTargetValue (meterFloorDb);
    }
    inputLevelDb.store (meterFloorDb);
    outputLevelDb.store (meterFloorDb);

    // 35 ms behind the write position; above about 234 kHz that no longer fits
    // the rings, and the longest delay they hold is used instead.
    reverbReadIndex = 0;
    reverbWriteIndex = std::min ((int) (sampleRate * 0.035), reverbRingSize - 1);

    // The audio thread must not size these on its first blocks.
    gateTrigger.reserveFrames (1, (size_t) maxBlockSize);
    gateGain.reserveFrames (1, (size_t) maxBlockSize);
}

void EqAudioProcessor::releaseResources() {}

void EqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = getTotalNumInputChannels();
    for (auto channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Each parameter is read once per host block, however many slices it takes.
    auto parameters = BlockParameters::read (audioParameters);
    // An ended fade whose parameter the message thread has not cleared yet.
    if (crossfadeEnd.isMarked())
        parameters.ampSmooth = false;
    for (int start = 0; start < buffer.getNumSamples(); start += maxBlockSize)
        processSlice (buffer, start, std::min (maxBlockSize, buffer.getNumSamples() - start), parameters);
}

void EqAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer,
                                     int startFrame,
                                     int numFrames,
                                     BlockParameters& parameters)
{
    const auto numChannels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    if (numChannels <= 0 || numFrames <= 0)
        return;

    float* channels[2] = { buffer.getWritePointer (0, startFrame),
                           numChannels > 1 ? buffer.getWritePointer (1, startFrame) : nullptr };
    auto* monoInput = workBuffers[0].data();
    auto* modelOutput = workBuffers[1].data();
    auto* fadingOutput = workBuffers[2].data();

    silenceUnlessFinite (channels, numChannels, numFrames);

    // Input gain: the ramp runs through channel 0's samples, then continues through channel 1's.
    inputGainSmoother.setTargetValue ((float) std::pow (10.0, (double) (parameters.inputGainDb / 10.0f)));
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            channels[channel][frame] *= inputGainSmoother.getNextValue();

    double inputSquares = 0.0;
    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto mono = numChannels == 1 ? channels[0][frame] : (channels[0][frame] + channels[1][frame]) * 0.5f;
        monoInput[frame] = mono;
        inputSquares += (double) mono * (double) mono;
    }
    updateMeter (inputMeter, levelDb (inputSquares, numFrames), numFrames, inputLevelDb);

    const auto gateOn = (double) parameters.noiseGateDb >= gateOffBelowDb;
    auto* modelInput = monoInput;
    if (gateOn)
    {
        gateTrigger.applySettings (gateSettings (parameters.noiseGateDb));
        gateTrigger.setRate (gateSampleRate);
        double* triggerInputs[1] = { monoInput };
        modelInput = gateTrigger.processFrames (triggerInputs, 1, (size_t) numFrames)[0];
    }

    // The bank keeps every model, so replacing the active one never frees it here.
    if (auto pending = pendingAmpModel.takeOver())
        activeAmpModel = std::move (pending);

    if (activeAmpModel == nullptr)
    {
        std::copy (modelInput, modelInput + numFrames, modelOutput);
    }
    else
    {
        activeAmpModel->processSamples (modelInput, modelOutput, numFrames);
        activeAmpModel->advance (numFrames);

        if (parameters.ampSmooth)
        {
            // The block starts with the low-passed output of the previous model and
            // ends with the plain output of the new one; without a previous model
            // the fade starts from silence. A fade from a model into itself (chosen
            // away and back before the audio took the other, or back to the one
            // fading out) must not run it twice per block, which would corrupt its
            // history: it fades against its own output, and ends at once when
            // nothing has been faded yet.
            const bool fadingIntoItself = previousAmpModel == activeAmpModel;
            if (fadingIntoItself)
            {
                std::copy (modelOutput, modelOutput + numFrames, fadingOutput);
            }
            else if (previousAmpModel != nullptr)
            {
                previousAmpModel->processSamples (modelInput, fadingOutput, numFrames);
                previousAmpModel->advance (numFrames);
            }
            else
            {
                std::fill (fadingOutput, fadingOutput + numFrames, 0.0);
            }

            auto& lowpass = crossfadeLowpass;
            const auto endCrossfade = [&]
            {
                lowpass.x1 = lowpass.y1 = 0.0f;
                parameters.ampSmooth = false;
                // The message thread clears "amp smooth" and tells the host.
                crossfadeEnd.mark();
                previousAmpModel = activeAmpModel;
                crossfadePosition = 0;
            };

            // A position already at the length (no prepareToPlay() yet, or a shorter
            // fade after a rate change) ends the fade before any sample is mixed.
            if (crossfadePosition >= crossfadeLength || (fadingIntoItself && crossfadePosition == 0))
                endCrossfade();
            else
                for (int frame = 0; frame < numFrames; ++frame)
                {
                    const auto newShare = (float) crossfadePosition / (float) crossfadeLength;
                    const auto oldShare = 1.0f - newShare;
                    const auto mix = (float) (oldShare * fadingOutput[frame] + newShare * modelOutput[frame]);
                    const auto filtered = lowpass.b0 * mix + lowpass.b1 * lowpass.x1 - lowpass.a1 * lowpass.y1;
                    lowpass.x1 = mix;
                    lowpass.y1 = filtered;
                    modelOutput[frame] = oldShare * filtered + newShare * mix;

                    if (++crossfadePosition >= crossfadeLength)
                    {
                        endCrossfade();
                        break;
                    }
                }
        }
    }

    const double* gatedOutput = modelOutput;
    if (gateOn)
    {
        double* gainInputs[1] = { modelOutput };
        gatedOutput = gateGain.processFrames (gainInputs, 1, (size_t) numFrames)[0];
    }
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            channels[channel][frame] = (float) gatedOutput[frame];

    // A custom impulse response replaced here stays referenced by the message
    // thread's retired list, so this never frees it.
    if (auto pending = pendingImpulseResponse.takeOver())
        activeImpulseResponse = std::move (pending);

    if (activeImpulseResponse != nullptr && irEnabled.load())
    {
        std::copy (channels[0], channels[0] + numFrames, irInputChannel.get());
        // In calls of at most impulseResponseBlockSize frames, the size every
        // response is prepared for.
        for (int start = 0; start < numFrames; start += impulseResponseBlockSize)
        {
            const auto frames = std::min (impulseResponseBlockSize, numFrames - start);
            double* input[1] = { irInputChannel.get() + start };
            const auto* convolved = activeImpulseResponse->processFrames (input, 1, (size_t) frames)[0];
            for (int channel = 0; channel < numChannels; ++channel)
                for (int frame = 0; frame < frames; ++frame)
                    channels[channel][start + frame] = (float) convolved[frame];
        }
    }

    auto& lowBand = toneBands[0];
    auto& midBand = toneBands[1];
    lowBand.gainDb = toneBandGains[0].load();
    toneBands[2].gainDb = toneBandGains[2].load();
    midToneGainSmoother.setTargetValue (toneBandGains[1].load());
    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (int frame = 0; frame < numFrames; ++frame)
        {
            auto x = dsp::peakingBandProcess (&lowBand, channels[channel][frame], channel);
            midBand.gainDb = midToneGainSmoother.getNextValue();
            for (size_t band = 1; band < toneBands.size(); ++band)
                x = dsp::peakingBandProcess (&toneBands[band], x, channel);
            channels[channel][frame] = x;
        }
    }

    const auto wetLevel = (float) (parameters.reverb * 3.0 / 1.6666666666667);
    reverbState->wet = wetLevel;
    if (wetLevel > 0.0f)
    {
        auto* leftRing = reverbRings[0].get();
        auto* rightRing = reverbRings[1].get();
        if (numChannels == 2)
        {
            dsp::reverbProcess (reverbState.get(), channels[0], channels[1], leftRing, rightRing, &reverbWriteIndex, numFrames, 2);
            for (int frame = 0; frame < numFrames; ++frame)
            {
                channels[0][frame] += leftRing[reverbReadIndex];
                channels[1][frame] += rightRing[reverbReadIndex];
                reverbReadIndex = reverbReadIndex + 1 < reverbRingSize ? reverbReadIndex + 1 : 0;
            }
        }
        else
        {
            dsp::reverbProcess (reverbState.get(), channels[0], channels[0], leftRing, rightRing, &reverbWriteIndex, numFrames, 1);
            for (int frame = 0; frame < numFrames; ++frame)
            {
                channels[0][frame] += leftRing[reverbReadIndex];
                reverbReadIndex = reverbReadIndex + 1 < reverbRingSize ? reverbReadIndex + 1 : 0;
            }
        }
    }

    outputGainSmoother.setTargetValue ((float) std::pow (10.0, (double) ((parameters.outputGainDb - 3.5f) / 20.0f)));
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            channels[channel][frame] *= outputGainSmoother.getNextValue();

    // A request arriving during a fade continues it; both channels' positions
    // advance together, so both end on the same sample.
    if (fadeInRequested.load())
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& position = fadeInPositions[(size_t) channel];
            for (int frame = 0; frame < numFrames && position < fadeInLength; ++frame)
                channels[channel][frame] *= (float) position++ / (float) fadeInLength;

            if (position >= fadeInLength)
            {
                position = 0;
                fadeInRequested.store (false);
            }
        }
    }

    // Finite input can still overflow on the way (a model or gain pushing a
    // huge sample past the float range): the host never gets such a block.
    silenceUnlessFinite (channels, numChannels, numFrames);

    double outputSquares = 0.0;
    for (int frame = 0; frame < numFrames; ++frame)
        outputSquares += (double) (channels[0][frame] * channels[0][frame]);
    updateMeter (outputMeter, levelDb (outputSquares, numFrames), numFrames, outputLevelDb);
}

void EqAudioProcessor::retireCustomImpulseResponses()
{
    for (auto& impulseResponse : customImpulseResponses)
        retiredImpulseResponses.push_back (std::move (impulseResponse));
    customImpulseResponses.clear();

    // Nothing can take a new reference to a retired impulse response, so one
    // whose only owner is this list is free for good.
    retiredImpulseResponses.erase (std::remove_if (retiredImpulseResponses.begin(),
                                                   retiredImpulseResponses.end(),
                                                   [] (const auto& impulseResponse) { return impulseResponse.use_count() <= 1; }),
                                   retiredImpulseResponses.end());
}
