#pragma once

#include <string>

namespace ampdesign
{

// For checking a model by ear and by spectrogram: renders the plucked test
// notes through a model file and a cabinet blob (through the project's own
// convolver) into a mono 32-bit float WAV file at 48000 Hz. Throws on failure.
void renderListeningFile(const std::string& modelPath, const std::string& blobPath, const std::string& wavPath);

} // namespace ampdesign
