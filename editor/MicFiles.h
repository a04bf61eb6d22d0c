#pragma once
// Whether a microphone plays its impulse-response file: its source is
// "IR File" and its slot holds one. The file then stands for the whole
// microphone, so its model, position and distance do nothing.
namespace vrig
{

class RigmontProcessor;

bool micPlaysImpulseFile (RigmontProcessor& processor, int slot);

} // namespace vrig
