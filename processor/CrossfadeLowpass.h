#pragma once

// The first-order low-pass that softens the fading-out model during an amp
// cross-fade: y = b0 x + b1 x1 - a1 y1. Coefficients are set for the host rate
// before playback; the state runs on the audio thread.
struct CrossfadeLowpass
{
    float b0 = 0.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
    float x1 = 0.0f; // previous input
    float y1 = 0.0f; // previous output
};
