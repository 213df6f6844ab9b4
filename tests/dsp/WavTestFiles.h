/*
 * Assembles WAV files as byte vectors: helpers append text, little-endian integers and padded
 * chunks, WavLayout holds the header fields and the byte runs placed around fmt and data, and
 * wavBytes lays these out and computes the RIFF size. pcm16Samples, float32Samples and floatWav
 * fill the data body. TemporaryFolder gives each test a uniquely named folder that it writes files
 * into and removes on destruction.
 */
#pragma once

// Builds WAV files byte by byte for the reader and convolver tests, and gives
// each test a temporary folder of its own.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace wavtest
{

using Bytes = std::vector<uint8_t>;

// Appends the characters up to, but not including, the terminating zero.
inline void appendText (Bytes& bytes, const char* text)
{
    bytes.insert (bytes.end(), text, text + std::strlen (text));
}

// Writes the lowest byteCount bytes of value, least significant first, dropping higher bits:
// 0x7FFFFFFF with 4 gives FF FF FF 7F.
inline void appendLittleEndian (Bytes& bytes, uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back (static_cast<uint8_t> (value >> (8 * i)));
}

// The size field holds the unpadded body size; the zero pad after an odd body is left out when
// padOddBody is false.
inline void appendChunk (Bytes& bytes, const char* id, const Bytes& body, bool padOddBody = true)
{
    appendText (bytes, id);
    appendLittleEndian (bytes, body.size(), 4);
    bytes.insert (bytes.end(), body.begin(), body.end());
    if (padOddBody && body.size() % 2 == 1)
        bytes.push_back (0);
}

struct WavLayout
{
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    // Signed so that a negative rate can be written; its bit pattern goes into the file unchanged.
    int32_t sampleRate = 48000;
    int16_t bitsPerSample = 16;
    Bytes formatExtra; // bytes after the 16 standard format bytes
    Bytes chunksBeforeFormat; // whole chunks between the form type and "fmt "
    Bytes chunksBeforeData; // whole chunks between "fmt " and "data"
    Bytes data; // the data chunk's body
    int64_t declaredDataSize = -1; // the data size field; -1: data.size()
    Bytes chunksAfterData; // whole chunks after "data", which is padded when odd
};

inline Bytes formatChunkBody (const WavLayout& layout)
{
    Bytes body;
    // Bytes per frame, for example 1 channel times 16 / 8 = 2; integer division makes a 4-bit
    // layout give 0.
    const uint32_t blockAlign = layout.channels * static_cast<uint32_t> (layout.bitsPerSample / 8);
    appendLittleEndian (body, layout.formatTag, 2);
    appendLittleEndian (body, layout.channels, 2);
    appendLittleEndian (body, static_cast<uint32_t> (layout.sampleRate), 4);
    // Byte rate is rate times blockAlign, 48000 * 2 = 96000 for the default layout.
    appendLittleEndian (body, static_cast<uint32_t> (layout.sampleRate) * blockAlign, 4);
    appendLittleEndian (body, blockAlign, 2);
    appendLittleEndian (body, static_cast<uint16_t> (layout.bitsPerSample), 2);
    body.insert (body.end(), layout.formatExtra.begin(), layout.formatExtra.end());
    return body;
}

inline Bytes wavBytes (const WavLayout& layout)
{
    Bytes chunks;
    appendText (chunks, "WAVE");
    chunks.insert (chunks.end(), layout.chunksBeforeFormat.begin(), layout.chunksBeforeFormat.end());
    appendChunk (chunks, "fmt ", formatChunkBody (layout));
    chunks.insert (chunks.end(), layout.chunksBeforeData.begin(), layout.chunksBeforeData.end());
    appendText (chunks, "data");
    // Only the low four bytes are written, so 0xFFFFFFFE is declared as given while the body keeps
    // its real length.
    const uint64_t declared = layout.declaredDataSize < 0 ? layout.data.size()
                                                          : static_cast<uint64_t> (layout.declaredDataSize);
    appendLittleEndian (chunks, declared, 4);
    chunks.insert (chunks.end(), layout.data.begin(), layout.data.end());
    if (! layout.chunksAfterData.empty())
    {
        // The pad byte goes in only when chunks follow, so a file ending on an odd data chunk
        // carries no trailing pad.
        if (layout.data.size() % 2 == 1)
            chunks.push_back (0);
        chunks.insert (chunks.end(), layout.chunksAfterData.begin(), layout.chunksAfterData.end());
    }

    Bytes file;
    appendText (file, "RIFF");
    // The RIFF size counts the form type and every chunk after it, pads included, but not the RIFF
    // id and size field.
    appendLittleEndian (file, chunks.size(), 4);
    file.insert (file.end(), chunks.begin(), chunks.end());
    return file;
}

inline Bytes pcm16Samples (const std::vector<int16_t>& samples)
{
    Bytes bytes;
    for (int16_t sample : samples)
        appendLittleEndian (bytes, static_cast<uint16_t> (sample), 2);
    return bytes;
}

inline Bytes float32Samples (const std::vector<float>& samples)
{
    Bytes bytes;
    for (float sample : samples)
    {
        uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        appendLittleEndian (bytes, bits, 4);
    }
    return bytes;
}

// A mono 32-bit float file: its samples come back from the reader exactly.
inline Bytes floatWav (const std::vector<float>& samples, int32_t sampleRate, uint16_t channels = 1)
{
    WavLayout layout;
    layout.formatTag = 3;
    layout.bitsPerSample = 32;
    layout.channels = channels;
    layout.sampleRate = sampleRate;
    layout.data = float32Samples (samples);
    return wavBytes (layout);
}

// A folder under the system's temporary folder, removed with its content.
class TemporaryFolder
{
public:
    // The process id plus a per-process counter keeps names distinct between parallel test
    // processes and between folders made in one process.
    TemporaryFolder()
        : path (std::filesystem::temp_directory_path()
                / ("vexmire-dsp-test-" + std::to_string (::getpid()) + "-" + std::to_string (counter()++)))
    {
        std::filesystem::create_directories (path);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
    // Not copyable, so only one object ever removes a given folder.
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    // Writes bytes to name inside the folder, replacing any file already there, and returns the
    // full path.
    std::string write (const std::string& name, const Bytes& bytes) const
    {
        const auto file = path / name;
        std::ofstream stream (file, std::ios::binary);
        stream.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        return file.string();
    }

    std::string pathOf (const std::string& name) const { return (path / name).string(); }

private:
    static int& counter()
    {
        static int next = 0;
        return next;
    }
    std::filesystem::path path;
};

} // namespace wavtest
