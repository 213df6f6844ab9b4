#include "processor/EqAudioProcessor.h"

#include "neural/ModelFactory.h"
#include "processor/AmpModelFile.h"
#include "processor/EmbeddedResource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// Builds one bank entry from model text. Returns what the model engine
// objected to, or an empty text. Touches nothing but entry, so entries can be
// built on different threads.
juce::String buildAmpModel (const char* text, size_t sizeInBytes, int bankIndex, std::shared_ptr<neural::DSP>& entry)
{
    // A model the engine refuses must not take the host down with the whole
    // processor: its entry stays empty, which the audio path plays through dry.
    try
    {
        neural::ModelData data;
        if (! readAmpModelText (text, sizeInBytes, data))
            return {};

        entry = neural::createModel (data);
        return {};
    }
    catch (const std::exception& error)
    {
        entry.reset();
        return "Amp model " + juce::String (bankIndex) + " could not be built: " + error.what();
    }
    catch (...)
    {
        entry.reset();
        return "Amp model " + juce::String (bankIndex) + " could not be built";
    }
}

juce::String buildEmbeddedAmpModel (int ampNumber, double gain, int bankIndex, std::shared_ptr<neural::DSP>& entry)
{
    const auto resource = findEmbeddedResource (ampModelFileName (ampNumber, gain));
    if (! resource.isAvailable())
        return {};

    return buildAmpModel (resource.data, (size_t) resource.size, bankIndex, entry);
}

struct BankJob
{
    int ampNumber;
    double gain;
};

} // namespace

void EqAudioProcessor::loadAmpModel (int ampNumber, double gain, int bankIndex)
{
    if (! juce::isPositiveAndBelow (bankIndex, (int) ampModels.size()))
        return;

    const auto problem = buildEmbeddedAmpModel (ampNumber, gain, bankIndex, ampModels[(size_t) bankIndex]);
    if (problem.isNotEmpty())
        juce::Logger::writeToLog (problem);
}

void EqAudioProcessor::loadAmpModelText (const char* text, size_t sizeInBytes, int bankIndex)
{
    if (! juce::isPositiveAndBelow (bankIndex, (int) ampModels.size()))
        return;

    const auto problem = buildAmpModel (text, sizeInBytes, bankIndex, ampModels[(size_t) bankIndex]);
    if (problem.isNotEmpty())
        juce::Logger::writeToLog (problem);
}

void EqAudioProcessor::loadAmpModelBank()
{
    std::vector<BankJob> jobs;
    for (int ampNumber = 1; ampNumber <= 2; ++ampNumber)
        for (double gain = 1.0; gain <= 10.0; gain += 0.5)
            jobs.push_back ({ ampNumber, gain });

    const size_t jobCount = std::min (jobs.size(), ampModels.size());
    std::vector<juce::String> problems (jobCount);
    std::atomic<size_t> nextJob { 0 };

    // Building a model (its warm-up above all) is nearly the whole cost of a
    // processor, and every host scan and plug-in instance pays it; the models
    // are independent, so they are built side by side. Each worker writes only
    // the entries it took, and the vector is not resized meanwhile.
    const auto work = [&]
    {
        for (size_t job = nextJob++; job < jobCount; job = nextJob++)
        {
            // Nothing may escape a helper thread: that would end the host.
            try
            {
                problems[job] = buildEmbeddedAmpModel (jobs[job].ampNumber, jobs[job].gain, (int) job, ampModels[job]);
            }
            catch (...)
            {
                ampModels[job].reset();
                problems[job] = "Amp model " + juce::String ((int) job) + " could not be built";
            }
        }
    };

    const size_t helperCount = std::min<size_t> (jobCount, std::max (1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> helpers;
    helpers.reserve (helperCount);
    for (size_t i = 0; i < helperCount; ++i)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break; // fewer helpers; this thread still builds whatever is left
        }
    }

    work();
    for (auto& helper : helpers)
        helper.join();

    for (const auto& problem : problems)
        if (problem.isNotEmpty())
            juce::Logger::writeToLog (problem);
}

void EqAudioProcessor::selectAmpModel()
{
    const bool isAmp1 = parameterState.getParameterAsValue ("is amp 1").getValue();
    const double ampGain = (float) parameterState.getParameterAsValue ("amp gain").getValue();

    const int bankSize = (int) ampModels.size();
    const int modelsPerAmp = bankSize / 2;
    const int base = isAmp1 ? 0 : modelsPerAmp;

    requestAmpCrossfade();

    // The parameter's range keeps the index inside the amp's half of the bank;
    // a tree restored from outside may hold anything, so it is limited all the same.
    const double rawSteps = (ampGain - 1.0) * 2.0;
    const double lastStep = (double) juce::jmax (0, modelsPerAmp - 1);
    const double steps = std::isfinite (rawSteps) ? juce::jlimit (0.0, lastStep, rawSteps) : 0.0;
    const int index = base + (int) steps;
    ampModelIndex.exchange (index);

    if (bankSize == 0)
        return;

    // What comes back is a model the audio thread never took; it is released
    // here, on the message thread (the bank still holds it anyway).
    auto untaken = std::atomic_exchange (&pendingAmpModel, ampModels[(size_t) ampModelIndex.load()]);
    untaken.reset();
}

void EqAudioProcessor::requestAmpCrossfade()
{
    if (auto* ampSmooth = parameterState.getParameter ("amp smooth"))
        ampSmooth->setValueNotifyingHost (1.0f);
}
