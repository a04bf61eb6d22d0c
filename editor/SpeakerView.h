#pragma once
// The speaker seen from the front with the two microphones on it. Dragging a
// marker across the cone sets that mic's position, its handle on the rail at
// the right (or the mouse wheel) its distance. The view keeps no values of
// its own: it reads and writes the parameters only.
#include "editor/CachedBackground.h"
#include "editor/DisplayAccessibility.h"
#include "editor/FocusOutline.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vrig
{

class RigmontProcessor;

class SpeakerView : public juce::Component, public juce::SettableTooltipClient, public SpokenState
{
public:
    explicit SpeakerView (RigmontProcessor& processor);
    ~SpeakerView() override;

    enum Mic
    {
        micA = 0,
        micB = 1
    };

    struct Geometry
    {
        juce::Rectangle<float> rail;
        juce::Point<float> centre;
        float radius = 0.0f;
    };

    struct Hit
    {
        int mic = -1;
        bool onRail = false;
    };

    Geometry getGeometry() const noexcept;
    juce::Point<float> getMicPoint (int mic) const;
    juce::Point<float> getRailHandle (int mic) const;
    // Microphone B first (it is drawn on top); B cannot be hit while switched off.
    Hit micAt (juce::Point<float> position) const;

    int getDragMic() const noexcept { return dragMic; }
    int getHoverMic() const noexcept { return hoverMic; }
    // The microphone the arrow keys move: A, or B when it is switched on.
    int getFocusedMic() const noexcept;
    bool isMicActive (int mic) const noexcept;
    bool usesImpulseFile (int mic) const;
    // What the info line says about the microphone.
    juce::String getInfoText (int mic) const;
    juce::String getHeaderText() const;
    // Where the header's cabinet name goes: right of the "CAB / MICS" title,
    // to the screen's right margin, wide enough for the longest name.
    juce::Rectangle<int> getHeaderNameBox() const;
    static juce::Font headerFont();
    static constexpr const char* headerTitle = "CAB / MICS";
    // What a screen reader says about the focused microphone.
    juce::String getAccessibleValueText() const override;
    // Marker diameter on the speaker for a distance in cm.
    static float markerSize (float distanceCm) noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    // Repaints when a value the view shows differs from what was last shown;
    // true when it did.
    bool repaintIfChanged();
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    static constexpr float wheelFactor = 1.12f;

private:
    struct MicParameters
    {
        juce::RangedAudioParameter* position = nullptr;
        juce::RangedAudioParameter* distance = nullptr;
        std::atomic<float>* positionValue = nullptr;
        std::atomic<float>* distanceValue = nullptr;
        std::atomic<float>* source = nullptr;
        std::atomic<float>* type = nullptr;
    };

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float position (int mic) const noexcept { return mics[(size_t) mic].positionValue->load(); }
    float distance (int mic) const noexcept { return mics[(size_t) mic].distanceValue->load(); }
    bool isMicBOn() const noexcept { return micBOn->load() > 0.5f; }
    void valueChangedByUser();
    void paintSpeaker (juce::Graphics&, const Geometry&);
    void paintRail (juce::Graphics&, const Geometry&);
    void paintMic (juce::Graphics&, int mic);

    RigmontProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    std::array<MicParameters, 2> mics;
    std::atomic<float>* cabOn = nullptr;
    std::atomic<float>* cabModel = nullptr;
    CachedBackground screen, bezel;
    juce::String shownState;
    std::atomic<float>* micBOn = nullptr;

    int dragMic = -1;
    int hoverMic = -1;
    bool dragOnRail = false;
    juce::RangedAudioParameter* gestureParameter = nullptr;
    int focusedMic = micA;
    FocusOutline focusOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeakerView)
};

} // namespace vrig
