#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <vector>

namespace dsp::wavfile
{

// Result of readMonoWav; the numbers are part of the interface (they become an
// impulse response's load status).
enum class WavReadResult : int
{
    Success = 0,
    OpenFailed = 1,
    NotRiff = 2,
    NotWave = 3,
    MissingFmt = 4,
    // A failed chunk walk, a short format chunk, an unknown format tag, no data
    // chunk after the format chunk, or a data chunk the file cannot back.
    InvalidFile = 5,
    UnsupportedALaw = 6,
    UnsupportedMuLaw = 7,
    UnsupportedExtensible = 8,
    UnsupportedBitsPerSample = 9,
    NotMono = 10,
};

// How many bytes a data chunk may declare beyond what the file still holds.
// Up to this, the missing bytes read as zeros; beyond it the file is refused
// (InvalidFile), so a corrupt size cannot make the reader allocate far more
// than the file's own size.
inline constexpr size_t maxMissingDataBytes = size_t { 1 } << 20;

// Most unknown chunks one walk skips before it gives up. Real files hold a
// handful; without a limit, a file of zeros (a chunk of size 0 every 8 bytes)
// would be walked to its end.
inline constexpr int maxSkippedChunks = 1024;

// How many samples the caller needs of a file recorded at fileRate Hz; the
// reader reads and converts no data beyond them.
using SampleLimit = std::function<size_t (double fileRate)>;

// Reads a mono WAV file (integer PCM of 16, 24 or 32 bits, or 32-bit IEEE
// float) into samples in the range -1 to +1 (float files as stored) and its
// rate in Hz. path is NUL-terminated UTF-8. As RIFF writes them, chunks of odd
// size, the format chunk among them, are followed by one pad byte.
//
// sampleRate is written as soon as the format chunk is read, so a file refused
// later keeps its rate there; samples is written only on Success. Every
// refusal writes one line to standard error and returns its code; nothing is
// thrown for any file content. Only regular files are opened: a named pipe
// or a device is refused (OpenFailed) without blocking. Not for the audio
// thread (allocates, does I/O); one call per thread at a time is safe.
WavReadResult readMonoWav (const char* path, std::vector<float>& samples, double& sampleRate);

// As above, keeping only the first limit(file rate) samples of the data chunk.
WavReadResult readMonoWav (const char* path, std::vector<float>& samples, double& sampleRate,
                           const SampleLimit& limit);

// The same reader on an open binary stream positioned at the file's first
// byte; the path versions open the file and hand it here. An empty limit
// keeps every sample.
WavReadResult readMonoWav (std::istream& stream, std::vector<float>& samples, double& sampleRate,
                           const SampleLimit& limit = {});

// Reads 4-byte chunk ids into id, skipping every chunk (with its pad byte when
// its size is odd) whose id is not "RIFF", "WAVE", "fmt " or "data". Returns
// false when the stream failed or reached its end on the way, when a chunk
// reaches past the stream's end, or after maxSkippedChunks chunks; bytes that
// could not be read stay as they were.
bool skipToKnownChunk (std::istream& stream, char id[4]);

} // namespace dsp::wavfile
