#pragma once

#include "dsp/SchroederReverb.h"

#include <memory>

// Releases a reverb made by dsp::reverbCreate().
struct ReverbRelease
{
    void operator() (dsp::SchroederReverb* reverb) const noexcept { dsp::reverbRelease (reverb); }
};

// Sole owner of a reverb record.
using ReverbOwner = std::unique_ptr<dsp::SchroederReverb, ReverbRelease>;
