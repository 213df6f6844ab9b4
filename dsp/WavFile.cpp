#include "dsp/WavFile.h"

#include "dsp/RegularFileStream.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

namespace dsp::wavfile
{

namespace
{

constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatIeeeFloat = 3;
constexpr uint16_t formatALaw = 6;
constexpr uint16_t formatMuLaw = 7;
constexpr uint16_t formatExtensible = 0xFFFE;

bool idIs (const char id[4], const char* expected)
{
    return std::memcmp (id, expected, 4) == 0;
}

// An id as printed in messages: its characters up to the first zero byte.
std::string idText (const char id[4])
{
    size_t length = 0;
    while (length < 4 && id[length] != '\0')
        ++length;
    return std::string (id, length);
}

WavReadResult refuse (const std::string& message, WavReadResult result)
{
    std::cerr << message << std::endl;
    return result;
}

// A failed read leaves the bytes it could not fill at zero.
uint32_t readLittleEndian (std::istream& stream, int byteCount)
{
    unsigned char bytes[4] = { 0, 0, 0, 0 };
    stream.read (reinterpret_cast<char*> (bytes), byteCount);
    uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i)
        value |= static_cast<uint32_t> (bytes[i]) << (8 * i);
    return value;
}

int32_t readInt32 (std::istream& stream)
{
    return static_cast<int32_t> (readLittleEndian (stream, 4));
}

uint16_t readUint16 (std::istream& stream)
{
    return static_cast<uint16_t> (readLittleEndian (stream, 2));
}

// Bytes from the current position to the end; 0 when that cannot be told.
uint64_t bytesLeft (std::istream& stream)
{
    if (! stream.good())
        return 0;
    const std::streampos here = stream.tellg();
    if (here < 0)
        return 0;
    stream.seekg (0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.clear();
    stream.seekg (here);
    if (end < here)
        return 0;
    return static_cast<uint64_t> (end - here);
}

// Skips byteCount bytes. A stream that can seek is moved, not read, so a
// large chunk costs nothing to pass, and a skip past its end leaves it at its
// end with the end-of-file state, as reading through would.
void skipBytes (std::istream& stream, int64_t byteCount)
{
    if (byteCount <= 0 || ! stream.good())
        return;
    if (stream.tellg() < 0)
    {
        stream.ignore (static_cast<std::streamsize> (byteCount));
        return;
    }
    if (static_cast<uint64_t> (byteCount) > bytesLeft (stream))
    {
        stream.seekg (0, std::ios::end);
        stream.setstate (std::ios::eofbit);
        return;
    }
    stream.seekg (static_cast<std::streamoff> (byteCount), std::ios::cur);
}

float convertPcm16 (const unsigned char* bytes)
{
    const auto value = static_cast<int16_t> (static_cast<uint16_t> (bytes[0] | (bytes[1] << 8)));
    return static_cast<float> (value * (1.0 / 32768.0));
}

float convertPcm24 (const unsigned char* bytes)
{
    int32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
    if ((value & 0x800000) != 0)
        value -= 0x1000000;
    return static_cast<float> (value * (1.0 / 8388608.0));
}

float convertPcm32 (const unsigned char* bytes)
{
    const uint32_t bits = static_cast<uint32_t> (bytes[0]) | (static_cast<uint32_t> (bytes[1]) << 8)
                          | (static_cast<uint32_t> (bytes[2]) << 16) | (static_cast<uint32_t> (bytes[3]) << 24);
    return static_cast<float> (static_cast<int32_t> (bits) * (1.0 / 2147483648.0));
}

float convertFloat32 (const unsigned char* bytes)
{
    const uint32_t bits = static_cast<uint32_t> (bytes[0]) | (static_cast<uint32_t> (bytes[1]) << 8)
                          | (static_cast<uint32_t> (bytes[2]) << 16) | (static_cast<uint32_t> (bytes[3]) << 24);
    float sample;
    std::memcpy (&sample, &bits, sizeof sample);
    return sample;
}

} // namespace

bool skipToKnownChunk (std::istream& stream, char id[4])
{
    for (int skipped = 0;; ++skipped)
    {
        stream.read (id, 4);
        if (! stream.good() || idIs (id, "RIFF") || idIs (id, "WAVE") || idIs (id, "fmt ") || idIs (id, "data"))
            break;
        if (skipped == maxSkippedChunks)
            return false;
        const int32_t chunkSize = readInt32 (stream);
        skipBytes (stream, chunkSize);
        if (chunkSize > 0 && chunkSize % 2 == 1)
            skipBytes (stream, 1);
    }
    return stream.good();
}

WavReadResult readMonoWav (const char* path, std::vector<float>& samples, double& sampleRate)
{
    return readMonoWav (path, samples, sampleRate, SampleLimit {});
}

WavReadResult readMonoWav (const char* path, std::vector<float>& samples, double& sampleRate,
                           const SampleLimit& limit)
{
    RegularFileStream file (path);
    if (! file.isOpen())
        return refuse ("Error opening WAV file", WavReadResult::OpenFailed);
    return readMonoWav (file, samples, sampleRate, limit);
}

namespace
{

// What the format chunk says that the reading needs.
struct Format
{
    uint16_t tag = 0;
    int16_t bitsPerSample = 0;
};

// How the data chunk's samples are stored.
struct SampleDecoder
{
    size_t bytesPerSample = 0;
    float (*convert) (const unsigned char*) = nullptr;
};

// The RIFF chunk and its WAVE form type.
WavReadResult readRiffHeader (std::istream& stream)
{
    char riffId[4] = { 0, 0, 0, 0 };
    if (! skipToKnownChunk (stream, riffId))
        return refuse ("Error while reading for next chunk.", WavReadResult::InvalidFile);
    if (! idIs (riffId, "RIFF"))
        return refuse ("Error: File does not start with expected RIFF chunk. Got" + idText (riffId) + " instead.",
                       WavReadResult::NotRiff);

    readLittleEndian (stream, 4); // the RIFF size says nothing we rely on
    char formType[4] = { 0, 0, 0, 0 };
    stream.read (formType, 4);
    if (! idIs (formType, "WAVE"))
        return refuse ("Error: Files' second chunk (format) is not expected WAV. Got" + idText (formType)
                           + " instead.",
                       WavReadResult::NotWave);
    return WavReadResult::Success;
}

WavReadResult refuseFormat (uint16_t formatTag)
{
    const std::string opening = "Error: Unsupported WAV format detected. ";
    switch (formatTag)
    {
        case formatALaw: return refuse (opening + "(Got: A-law)", WavReadResult::UnsupportedALaw);
        case formatMuLaw: return refuse (opening + "(Got: mu-law)", WavReadResult::UnsupportedMuLaw);
        case formatExtensible: return refuse (opening + "(Got: Extensible)", WavReadResult::UnsupportedExtensible);
        default:
            return refuse (opening + "(Got unknown format " + std::to_string (formatTag) + ")",
                           WavReadResult::InvalidFile);
    }
}

// The fmt chunk: mono integer PCM or IEEE float. Sets the rate once the
// channel count has been accepted, and leaves the stream past the chunk.
WavReadResult readFormatChunk (std::istream& stream, Format& format, double& sampleRate)
{
    char formatId[4] = { 0, 0, 0, 0 };
    if (! skipToKnownChunk (stream, formatId))
        return refuse ("Error while reading for next chunk.", WavReadResult::InvalidFile);
    if (! idIs (formatId, "fmt "))
        return refuse ("Error: Invalid WAV file missing expected fmt section; got " + idText (formatId)
                           + " instead.",
                       WavReadResult::MissingFmt);

    const int32_t formatSize = readInt32 (stream);
    if (formatSize < 16)
        return refuse ("WAV chunk 1 size is " + std::to_string (formatSize)
                           + ", which is smaller than the requried 16 to fit the expected information.",
                       WavReadResult::InvalidFile);

    format.tag = readUint16 (stream);
    if (format.tag != formatPcm && format.tag != formatIeeeFloat)
        return refuseFormat (format.tag);

    const uint16_t channelCount = readUint16 (stream);
    if (channelCount != 1)
        return refuse ("Require mono (using for IR loading)", WavReadResult::NotMono);

    sampleRate = static_cast<double> (readInt32 (stream));
    readLittleEndian (stream, 4); // byte rate
    readUint16 (stream); // block align
    format.bitsPerSample = static_cast<int16_t> (readUint16 (stream));
    // The rest of the chunk, and the pad byte that follows a body of odd size.
    skipBytes (stream, static_cast<int64_t> (formatSize) - 16 + formatSize % 2);
    return WavReadResult::Success;
}

// The data chunk's header; leaves the stream at its first sample byte.
WavReadResult findDataChunk (std::istream& stream, int32_t& dataSize)
{
    char dataId[4] = { 0, 0, 0, 0 };
    if (! skipToKnownChunk (stream, dataId))
        return refuse ("Error while reading for next chunk.", WavReadResult::InvalidFile);
    if (! idIs (dataId, "data"))
        return refuse ("Error: Invalid WAV file", WavReadResult::InvalidFile);

    dataSize = readInt32 (stream);
    return WavReadResult::Success;
}

WavReadResult chooseDecoder (const Format& format, SampleDecoder& decoder)
{
    if (format.tag == formatIeeeFloat)
    {
        if (format.bitsPerSample != 32)
            return refuse ("Error: Unsupported bits per sample for IEEE files: " + std::to_string (format.bitsPerSample),
                           WavReadResult::UnsupportedBitsPerSample);
        decoder = { 4, convertFloat32 };
    }
    else if (format.bitsPerSample == 16)
        decoder = { 2, convertPcm16 };
    else if (format.bitsPerSample == 24)
        decoder = { 3, convertPcm24 };
    else if (format.bitsPerSample == 32)
        decoder = { 4, convertPcm32 };
    else
        return refuse ("Error: Unsupported bits per sample for PCM files: " + std::to_string (format.bitsPerSample),
                       WavReadResult::UnsupportedBitsPerSample);
    return WavReadResult::Success;
}

// The data chunk's samples, at most those the limit allows at this rate.
WavReadResult readSamples (std::istream& stream, int32_t dataSize, const SampleDecoder& decoder, double sampleRate,
                           const SampleLimit& limit, std::vector<float>& samples)
{
    // A size of 2^31 or more reads as negative; it and any size far beyond the
    // file's own bytes are refused before anything is allocated for them.
    const uint64_t declaredBytes = static_cast<uint32_t> (dataSize);
    const uint64_t available = bytesLeft (stream);
    if (dataSize < 0 || declaredBytes > available + maxMissingDataBytes)
        return refuse ("Error: WAV data chunk declares " + std::to_string (declaredBytes)
                           + " bytes, more than the file can back (" + std::to_string (available) + " left).",
                       WavReadResult::InvalidFile);

    size_t sampleCount = static_cast<size_t> (dataSize) / decoder.bytesPerSample;
    if (limit)
        sampleCount = std::min (sampleCount, limit (sampleRate));
    const size_t bytesToRead = sampleCount * decoder.bytesPerSample;
    std::vector<float> converted;
    std::vector<unsigned char> raw;
    try
    {
        // Zero-filled, so bytes the file does not supply read as silence.
        raw.assign (bytesToRead, 0);
        converted.resize (sampleCount);
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("Error: Not enough memory for a WAV data chunk of " + std::to_string (declaredBytes) + " bytes.",
                       WavReadResult::InvalidFile);
    }

    stream.read (reinterpret_cast<char*> (raw.data()), static_cast<std::streamsize> (bytesToRead));
    for (size_t i = 0; i < sampleCount; ++i)
        converted[i] = decoder.convert (raw.data() + i * decoder.bytesPerSample);

    samples = std::move (converted);
    return WavReadResult::Success;
}

} // namespace

WavReadResult readMonoWav (std::istream& stream, std::vector<float>& samples, double& sampleRate,
                           const SampleLimit& limit)
{
    // The decoder is chosen only once the data chunk is found: a file without
    // one is refused as invalid whatever its sample format.
    Format format;
    int32_t dataSize = 0;
    SampleDecoder decoder;
    WavReadResult result = readRiffHeader (stream);
    if (result == WavReadResult::Success)
        result = readFormatChunk (stream, format, sampleRate);
    if (result == WavReadResult::Success)
        result = findDataChunk (stream, dataSize);
    if (result == WavReadResult::Success)
        result = chooseDecoder (format, decoder);
    if (result == WavReadResult::Success)
        result = readSamples (stream, dataSize, decoder, sampleRate, limit, samples);
    return result;
}

} // namespace dsp::wavfile
