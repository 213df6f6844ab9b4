#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "tests/support/HeapCounter.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
// JUCE's own step of its message loop (the plug-in is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

#if defined(__linux__)
// CPU time of the calling thread: what the message thread itself spends,
// without the time it sleeps in its loop.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}
#else
double threadCpuSeconds()
{
    return 0.0;
}
#endif

void appendLittleEndian (std::string& bytes, uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back ((char) (value >> (8 * i)));
}

// A mono WAV file of frameCount frames of a decaying noise burst at rate Hz,
// formatTag 1 (integer PCM) or 3 (float), written in large pieces.
void writeWav (const juce::File& file, int rate, int formatTag, int bitsPerSample, uint64_t frameCount)
{
    const int bytesPerSample = bitsPerSample / 8;
    const uint64_t dataBytes = frameCount * (uint64_t) bytesPerSample;

    std::string header;
    header += "RIFF";
    appendLittleEndian (header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    appendLittleEndian (header, 16, 4);
    appendLittleEndian (header, (uint64_t) formatTag, 2);
    appendLittleEndian (header, 1, 2);
    appendLittleEndian (header, (uint64_t) rate, 4);
    appendLittleEndian (header, (uint64_t) (rate * bytesPerSample), 4);
    appendLittleEndian (header, (uint64_t) bytesPerSample, 2);
    appendLittleEndian (header, (uint64_t) bitsPerSample, 2);
    header += "data";
    appendLittleEndian (header, dataBytes, 4);

    // One second of signal, repeated: a real file's content does not change
    // what the scan costs.
    std::string second;
    uint32_t noise = (uint32_t) rate + (uint32_t) bitsPerSample;
    for (int frame = 0; frame < rate; ++frame)
    {
        noise = noise * 1664525u + 1013904223u;
        const double sample = ((double) noise / 4294967296.0 - 0.5) * std::exp (-frame / 2000.0);
        if (formatTag == 3)
        {
            const auto value = (float) sample;
            uint32_t bits;
            std::memcpy (&bits, &value, 4);
            appendLittleEndian (second, bits, 4);
        }
        else
        {
            const auto scaled = (int64_t) (sample * (double) ((int64_t) 1 << (bitsPerSample - 1)));
            appendLittleEndian (second, (uint64_t) scaled, bytesPerSample);
        }
    }

    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
    out.write (header.data(), (std::streamsize) header.size());
    for (uint64_t written = 0; written < dataBytes;)
    {
        const auto piece = std::min<uint64_t> (second.size(), dataBytes - written);
        out.write (second.data(), (std::streamsize) piece);
        written += piece;
    }
}

// 500 files, 640 MB: three 10-minute recordings (44100 Hz, 32-bit float) and
// 497 responses of about 600 KB at 44100, 48000 and 96000 Hz in 16, 24 and
// 32 bits, the mix of a real folder of downloaded cabinets.
juce::File makeFolderOf500()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ir-folder-500");
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) == 500)
        return folder;

    folder.deleteRecursively();
    folder.createDirectory();
    for (int index = 0; index < 3; ++index)
        writeWav (folder.getChildFile ("Recording " + juce::String (index) + ".wav"), 44100, 3, 32, 44100ull * 600);

    const int rates[] = { 44100, 48000, 96000 };
    const int bits[] = { 16, 24, 32 };
    for (int index = 0; index < 497; ++index)
    {
        const int bitsPerSample = bits[index % 3];
        const auto frames = (uint64_t) (600000 / (bitsPerSample / 8));
        writeWav (folder.getChildFile ("Cab " + juce::String (index).paddedLeft ('0', 3) + ".wav"),
                  rates[(index / 3) % 3], 1, bitsPerSample, frames);
    }
    return folder;
}

// Runs the message loop until the processor's custom scan has delivered. The
// loop sleeps until a message comes, as an application's does, so that the
// message thread's time is its work alone, not the cost of polling.
void waitForScan (EqAudioProcessor& processor)
{
    while (processor.isCustomIrScanPending())
        juce::dispatchNextMessageOnSystemQueue (false);
}

// 3000 short responses (2000 samples, 48000 Hz, 16 bits), a folder of
// single-cabinet captures.
juce::File makeFolderOf3000Short()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ir-folder-3000");
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) == 3000)
        return folder;

    folder.deleteRecursively();
    folder.createDirectory();
    for (int index = 0; index < 3000; ++index)
        writeWav (folder.getChildFile ("Short " + juce::String (index).paddedLeft ('0', 4) + ".wav"), 48000, 1, 16, 2000);
    return folder;
}

// Scans folder and returns once the new bank is in the processor.
void scanAndWait (EqAudioProcessor& processor, const juce::File& folder)
{
    processor.scanCustomIrFolder (folder);
    waitForScan (processor);
}

// The whole scan of a generated folder, from the call until the bank is in
// the processor: argument 500 for the 500-file folder, 3000 for the short
// responses. "CPU" is the message thread's own time; the counter
// bank_KB_per_response is the heap the new bank holds, per response.
void BM_ProcessorCustomIrFolderScan (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = state.range (0) == 3000 ? makeFolderOf3000Short() : makeFolderOf500();
    auto processor = std::make_unique<EqAudioProcessor>();

    double messageThreadSeconds = 0.0;
    double bankBytes = 0.0;
    for (auto _ : state)
    {
        // The previous bank goes first, so the heap figure is the new bank's alone.
        state.PauseTiming();
        processor->customImpulseResponses.clear();
        ProcessorInternals::retiredImpulseResponses (*processor).clear();
        const vexmire::test::HeapCounter heap (vexmire::test::HeapCounter::Scope::wholeProcess);
        state.ResumeTiming();

        const double cpuBefore = threadCpuSeconds();
        scanAndWait (*processor, folder);
        messageThreadSeconds += threadCpuSeconds() - cpuBefore;

        state.PauseTiming();
        bankBytes = (double) heap.bytesHeld();
        state.ResumeTiming();
    }

    const auto responses = (double) std::max<size_t> (1, processor->customImpulseResponses.size());
    state.counters["responses"] = responses;
    state.counters["bank_KB_per_response"] = bankBytes / responses / 1024.0;
    state.counters["message_thread_ms"] = messageThreadSeconds * 1000.0 / (double) state.iterations();
}

BENCHMARK (BM_ProcessorCustomIrFolderScan)->Arg (500)->Arg (3000)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

// A host restoring a state whose "customIR" lies in the 500-file folder: the
// call itself, which is what the host waits for. The counter
// until_selected_ms is the wall time until the last impulse response is
// selected in the rescanned list.
void BM_ProcessorRestoreNamingCustomIr (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = makeFolderOf500();
    auto processor = std::make_unique<EqAudioProcessor>();
    processor->parameterState.state.setProperty (StateKey::customIr, folder.getChildFile ("Cab 100.wav").getFullPathName(), nullptr);
    processor->parameterState.state.setProperty (StateKey::lastIr, 19 + 104, nullptr);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    double untilSelectedSeconds = 0.0;
    int selectedId = 0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        state.PauseTiming();
        waitForScan (*processor);
        untilSelectedSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        selectedId = processor->customIrBox.getSelectedId();
        processor->customIrBox.setSelectedId (0, juce::dontSendNotification);
        state.ResumeTiming();
    }
    state.counters["until_selected_ms"] = untilSelectedSeconds * 1000.0 / (double) state.iterations();
    state.counters["selected_id"] = selectedId;
}

BENCHMARK (BM_ProcessorRestoreNamingCustomIr)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace

namespace
{

// 10,000 short responses (2000 samples, 48000 Hz, 16 bits): a big collection
// of single-cabinet captures.
juce::File makeFolderOf10000Short()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ir-folder-10000");
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) == 10000)
        return folder;

    folder.deleteRecursively();
    folder.createDirectory();
    for (int index = 0; index < 10000; ++index)
        writeWav (folder.getChildFile ("Short " + juce::String (index).paddedLeft ('0', 5) + ".wav"), 48000, 1, 16, 2000);
    return folder;
}

// A state naming file, at custom place id, as the custom list records a choice.
juce::MemoryBlock stateNaming (const juce::File& file, int id)
{
    EqAudioProcessor source;
    auto& tree = source.parameterState.state;
    tree.setProperty (StateKey::customIr, file.getFullPathName(), nullptr);
    tree.setProperty (StateKey::customIrId, id, nullptr);
    tree.setProperty (StateKey::lastIr, 19 + id, nullptr);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    return saved;
}

// The first 512-frame block of a click that processor renders after restoring
// state, once the custom list shows its selection: the state's cabinet, for
// certain.
std::vector<float> firstBlockOnceSelected (EqAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    waitForScan (processor);
    while (processor.customIrBox.getSelectedId() == 0)
        juce::dispatchNextMessageOnSystemQueue (false);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    for (int channel = 0; channel < 2; ++channel)
        buffer.setSample (channel, 0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + 512 };
}

double residentMegabytes()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
    return 0.0;
}

// A host restoring a state that names one file of a 10,000-file folder: the
// call (what the host waits for), and the counters first_block_plays_it (the
// first block rendered after the call equals that file alone as the
// cabinet, as it plays once the list shows it), until_listed_ms (until the
// list shows the file), and the heap
// and resident memory over the same processor with an empty folder, after
// the scan and after a second restore of the same state.
void BM_ProcessorRestoreInFolderOf10000 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = makeFolderOf10000Short();
    const auto chosen = folder.getChildFile ("Short 04321.wav");
    const auto alone = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ir-folder-alone");
    alone.deleteRecursively();
    alone.createDirectory();
    chosen.copyFileTo (alone.getChildFile (chosen.getFileName()));
    const auto empty = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ir-folder-empty");
    empty.deleteRecursively();
    empty.createDirectory();

    const auto bigState = stateNaming (chosen, 4322);
    const auto emptyState = stateNaming (empty.getChildFile ("none.wav"), 1);
    std::vector<float> expected;
    {
        EqAudioProcessor reference;
        expected = firstBlockOnceSelected (reference, stateNaming (alone.getChildFile (chosen.getFileName()), 1));
    }

    double restoreSeconds = 0.0, untilListedSeconds = 0.0;
    double heapAfterScan = 0.0, heapAfterSecond = 0.0, residentAfterScan = 0.0, residentAfterSecond = 0.0;
    bool playsIt = false;
    int listed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<EqAudioProcessor>();
        processor->setStateInformation (emptyState.getData(), (int) emptyState.getSize());
        waitForScan (*processor);
        const double residentBefore = residentMegabytes();
        const vexmire::test::HeapCounter heap (vexmire::test::HeapCounter::Scope::wholeProcess);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor->setStateInformation (bigState.getData(), (int) bigState.getSize());
        restoreSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        state.PauseTiming();
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, 0, 0.5f);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        playsIt = std::equal (expected.begin(), expected.end(), buffer.getReadPointer (0));

        waitForScan (*processor);
        while (processor->customIrBox.getSelectedId() == 0 && juce::Time::getMillisecondCounterHiRes() - start < 120000.0)
            juce::dispatchNextMessageOnSystemQueue (true);
        untilListedSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        listed = processor->customIrBox.getNumItems();
        heapAfterScan = (double) heap.bytesHeld();
        residentAfterScan = residentMegabytes() - residentBefore;

        processor->setStateInformation (bigState.getData(), (int) bigState.getSize());
        waitForScan (*processor);
        heapAfterSecond = (double) heap.bytesHeld();
        residentAfterSecond = residentMegabytes() - residentBefore;
        processor.reset();
        state.ResumeTiming();
    }

    const auto iterations = (double) state.iterations();
    constexpr double megabyte = 1024.0 * 1024.0;
    state.counters["restore_call_ms"] = restoreSeconds * 1000.0 / iterations;
    state.counters["first_block_plays_it"] = playsIt ? 1 : 0;
    state.counters["until_listed_ms"] = untilListedSeconds * 1000.0 / iterations;
    state.counters["list_items"] = listed;
    state.counters["heap_MB_after_scan"] = heapAfterScan / megabyte;
    state.counters["heap_MB_after_second_restore"] = heapAfterSecond / megabyte;
    state.counters["rss_MB_after_scan"] = residentAfterScan;
    state.counters["rss_MB_after_second_restore"] = residentAfterSecond;
}

BENCHMARK (BM_ProcessorRestoreInFolderOf10000)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

} // namespace
