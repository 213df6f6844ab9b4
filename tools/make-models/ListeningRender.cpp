/*
 * Renders the listening files. For each amp at gains 1.0, 5.5 and 10.0 it loads the matching model
 * file and runs a fixed set of plucked notes through it. It then convolves the result block by
 * block with the cabinet response from the blob and writes a float WAV and a spectrogram PNG.
 * readFile and writeFloatWav throw std::runtime_error on I/O failure, so one unreadable model file
 * stops the whole run.
 */
#include "ListeningRender.h"

#include "AmpMeasurement.h"
#include "ModelLoader.h"
#include "SonogramImage.h"

#include "dsp/ImpulseResponse.h"
#include "dsp/IrSampleData.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace ampdesign
{

namespace
{

std::string readFile (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        throw std::runtime_error ("cannot read " + path);
    return std::string ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
}

void appendLittleEndian (std::string& bytes, uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xffu));
}

void writeFloatWav (const std::string& path, const std::vector<double>& samples)
{
    // Each mono float sample takes four bytes. The RIFF size 36 + dataBytes counts everything
    // after its own field: "WAVE", the 24-byte fmt chunk and the 8-byte data header.
    const auto dataBytes = static_cast<uint32_t> (samples.size() * 4);
    std::string bytes = "RIFF";
    appendLittleEndian (bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian (bytes, 16, 4);
    appendLittleEndian (bytes, 3, 2); // IEEE float
    appendLittleEndian (bytes, 1, 2);
    appendLittleEndian (bytes, 48000, 4);
    appendLittleEndian (bytes, 48000 * 4, 4);
    appendLittleEndian (bytes, 4, 2);
    appendLittleEndian (bytes, 32, 2);
    bytes += "data";
    appendLittleEndian (bytes, dataBytes, 4);
    for (double sample : samples)
    {
        const auto value = static_cast<float> (sample);
        uint32_t bits = 0;
        // Copies the float's bit pattern into an integer so it can be written least significant
        // byte first.
        std::memcpy (&bits, &value, 4);
        appendLittleEndian (bytes, bits, 4);
    }
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    if (! file)
        throw std::runtime_error ("cannot write " + path);
}

} // namespace

void renderListeningFiles (const std::string& modelsFolder, const std::string& blobPath, const std::string& outputFolder)
{
    const std::string blob = readFile (blobPath);
    const auto data = dsp::readIrSampleBlob (blob.data(), blob.size());
    const auto notes = pluckedNotes ({ 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 659.26, 987.77, 1318.51 });
    for (int amp : { 1, 2 })
        for (double gainSetting : { 1.0, 5.5, 10.0 })
        {
            char name[32];
            // Gives names such as AMP1-GAIN5.5 or AMP2-GAIN10.0, used for the model file read and
            // for both outputs.
            std::snprintf (name, sizeof name, "AMP%d-GAIN%.1f", amp, gainSetting);
            auto model = loadModel (readFile (modelsFolder + "/" + name + ".json"));
            std::vector<double> rendered = render (*model, notes);

            // A fresh convolver for each render, so no tail of the previous render carries over.
            dsp::ImpulseResponse cabinet (data, data.sampleRate);
            std::vector<double> out;
            constexpr size_t blockFrames = 512;
            // Works in 512-frame blocks with a shorter last block: 1000 frames go as 512 then 488.
            // The output keeps the input's length.
            for (size_t start = 0; start < rendered.size(); start += blockFrames)
            {
                const size_t frames = std::min (blockFrames, rendered.size() - start);
                double* channel = rendered.data() + start;
                double** result = cabinet.processFrames (&channel, 1, frames);
                out.insert (out.end(), result[0], result[0] + frames);
            }
            writeFloatWav (outputFolder + "/" + name + ".wav", out);
            writeSpectrogramPng (out, outputFolder + "/" + name + ".png");
        }
}

} // namespace ampdesign
