#pragma once

#include <string>

namespace ampdesign
{

// For checking the models by ear and by spectrogram: renders plucked notes
// (the six test notes E2 … E4, then E5, B5 and E6, where aliasing shows most)
// through each amp at gains 1.0, 5.5 and 10.0 and then a cabinet blob (through
// the project's own convolver). Writes AMPa-GAINg.wav (mono 32-bit float at
// 48000 Hz) and AMPa-GAINg.png (its spectrogram) per render into outputFolder,
// reading the model files from modelsFolder. Throws on failure.
void renderListeningFiles (const std::string& modelsFolder, const std::string& blobPath, const std::string& outputFolder);

} // namespace ampdesign
