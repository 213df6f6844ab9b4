#pragma once

#include "neural/DSP.h"

#include <memory>
#include <string>

namespace ampdesign
{

// Builds a model from model file text the way the processor does: the top
// level into a neural::ModelData (only floating-point weight tokens count),
// then neural::createModel. Throws on any failure.
std::unique_ptr<neural::DSP> loadModel (const std::string& text);

} // namespace ampdesign
