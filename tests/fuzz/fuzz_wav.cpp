// Feeds arbitrary bytes to the WAV reader as if they were a file: it must
// answer every input with a result code, without crashing, hanging or
// allocating more than the input can back.
#include "dsp/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Every refusal prints a line; silence them so the fuzzer's own report stays readable.
    std::cerr.rdbuf (nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::istringstream stream (std::string (reinterpret_cast<const char*> (data), size), std::ios::binary);
    std::vector<float> samples;
    double sampleRate = 0.0;
    const auto result = dsp::wavfile::readMonoWav (stream, samples, sampleRate);

    const int code = static_cast<int> (result);
    if (code < 0 || code > 10)
        __builtin_trap();
    // At most two bytes per sample, and no more missing bytes than allowed.
    if (samples.size() > (size + dsp::wavfile::maxMissingDataBytes) / 2)
        __builtin_trap();
    if (result != dsp::wavfile::WavReadResult::Success && ! samples.empty())
        __builtin_trap();
    return 0;
}
