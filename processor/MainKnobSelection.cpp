#include "processor/EqAudioProcessor.h"

// The editor class that this update reaches into does not exist yet, so no
// editor can be open: nothing changes.
void EqAudioProcessor::updateMainKnobSelection()
{
}
