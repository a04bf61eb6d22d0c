#pragma once
// MIDI for players on stage: controllers bound to parameters ("MIDI learn")
// and program changes that choose a preset.
//
// Threads: the audio thread only records the controller and program change
// messages of each block into a fixed lock-free queue (record); the message
// thread takes them from there (applyPending), moves the parameters bound
// to a controller, binds the control waiting to learn one, and hands
// program changes on. Everything else is message-thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace vrig
{

struct MidiMapping
{
    int controller = 0; // 0..127, on any channel
    juce::String parameterId;
};

class MidiControl
{
public:
    explicit MidiControl (juce::AudioProcessor&);

    // Audio thread. Allocates nothing and takes no lock; what does not fit
    // the queue is dropped (the editor or a pump empties it every few ms).
    void record (const juce::MidiBuffer&) noexcept;

    // Any thread: whether something waits to be applied.
    bool hasPending() const noexcept { return queue.getNumReady() > 0; }

    // Applies what was recorded, in the order it came. Returns whether any
    // parameter, binding or program changed. Message thread.
    bool applyPending();
    // Told a program change's number (0..127) as it is applied.
    std::function<void (int program)> onProgramChange;

    // The next controller to arrive binds this parameter, replacing its
    // binding; an ID that names no parameter cancels the learning. Channel
    // mode messages (controllers 120..127) are not learned, though a
    // binding made with bind follows them.
    void startLearning (const juce::String& parameterId);
    void stopLearning();
    // The parameter waiting for its controller, or "".
    const juce::String& getLearningParameter() const noexcept { return learning; }

    // One controller may drive several parameters; a parameter follows at
    // most one controller. False for a controller outside 0..127 or an ID
    // that names no parameter.
    bool bind (int controller, const juce::String& parameterId);
    void forget (const juce::String& parameterId);
    // The controller bound to the parameter, or -1.
    int controllerFor (const juce::String& parameterId) const;
    // In controller order, then parameter order.
    const std::vector<MidiMapping>& getMappings() const noexcept { return mappings; }
    // Bumped by every change of the bindings or the learning, so a display
    // knows when to look again.
    int getVersion() const noexcept { return version; }

    // The bindings in a state: a "MIDI" child with one "MAP" per binding,
    // left out when there is none. Restoring replaces every binding (a
    // state without the child has none) and stops any learning.
    void writeTo (juce::ValueTree& state) const;
    void restoreFrom (const juce::ValueTree& state);

    // What a controller value (0..127) sets a parameter to, normalised: a
    // switch is on from 64, a choice steps through its entries, anything
    // else spans its whole range.
    static float normalisedValueFor (const juce::RangedAudioParameter&, int controllerValue);

    static constexpr int queueCapacity = 1024;
    static constexpr int firstChannelModeMessage = 120;

private:
    struct Request
    {
        uint8_t kind = 0; // a controller or a program change
        uint8_t number = 0, value = 0;
    };
    static constexpr uint8_t controllerRequest = 1, programRequest = 2;

    juce::RangedAudioParameter* findParameter (const juce::String& id) const;
    void applyController (int controller, int value);
    void sortMappings();

    juce::AudioProcessor& processor;

    juce::AbstractFifo queue { queueCapacity };
    std::array<Request, (size_t) queueCapacity> requests {};

    std::vector<MidiMapping> mappings;
    juce::String learning;
    int version = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiControl)
};

} // namespace vrig
