#pragma once
// The whole rig on one panel of 1440 x 780 pixels: header with presets and
// the tuner switch, the displays, four pages of section cards holding every
// control, and the one 60 Hz tick that animates it all. The editor scales
// the panel to its window.
#include "editor/CachedBackground.h"
#include "editor/ChainStrip.h"
#include "editor/ControlNote.h"
#include "editor/CaptureLoader.h"
#include "editor/Header.h"
#include "editor/IrLoader.h"
#include "editor/LevelMeters.h"
#include "editor/MainPanelLayout.h"
#include "editor/MidiLearn.h"
#include "editor/Palette.h"
#include "editor/PillButton.h"
#include "editor/ResponseDisplay.h"
#include "editor/Section.h"
#include "editor/SpeakerView.h"
#include "editor/TunerPanel.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace vrig
{

class RigmontProcessor;

class MainPanel : public juce::Component
{
public:
    explicit MainPanel (RigmontProcessor& processor);
    ~MainPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void selectPage (int page);
    void selectEqBand (int band);
    void showStatus (const juce::String& message);
    void flashSection (const juce::String& key);
    // The 60 Hz update of everything that follows the audio side.
    void tick();

    // Places every part; the pedal sections follow the processor's chain order.
    void layoutPanel();

    int getCurrentPage() const noexcept { return currentPage; }
    int getSelectedBand() const noexcept { return selectedBand; }
    const ChainOrder& getLaidOutOrder() const noexcept { return lastChainOrder; }
    int getStatusTicks() const noexcept { return statusTicks; }
    // The lines the status box shows now: the status message or the latency line.
    juce::StringArray getStatusLines() const;

    Section& getSection (SectionId section) noexcept { return *sections[(size_t) section]; }
    Section* findSectionByKey (const juce::String& key) const;
    // Controls bound to a parameter carry its ID as their component ID.
    juce::Component* findControl (const juce::String& parameterId) const;
    const std::vector<juce::Component*>& getSectionControls (SectionId section) const noexcept
    {
        return sectionControls[(size_t) section];
    }

    PillButton& getPageButton (int page) noexcept
    {
        return *pageButtons[(size_t) juce::jlimit (0, numPages - 1, page)];
    }
    PillButton& getEqBandButton (int band) noexcept
    {
        return *eqBandButtons[(size_t) juce::jlimit (0, numEqBands - 1, band)];
    }
    Header& getHeader() noexcept { return header; }
    juce::ComboBox& getPresetBox() noexcept { return header.getPresetBar().getBox(); }
    PillButton& getSaveButton() noexcept { return header.getPresetBar().getSaveButton(); }
    PresetBar& getPresetBar() noexcept { return header.getPresetBar(); }
    // The note that tells what became of a file or preset just chosen.
    ControlNote& getFileNote() noexcept { return fileNote; }
    PillButton& getTunerButton() noexcept { return header.getTunerButton(); }
    ChainStrip& getChainStrip() noexcept { return chainStrip; }
    ResponseDisplay& getResponseDisplay() noexcept { return responseDisplay; }
    SpeakerView& getSpeakerView() noexcept { return speakerView; }
    LevelMeters& getLevelMeters() noexcept { return levelMeters; }
    TunerPanel& getTunerPanel() noexcept { return tunerPanel; }
    IrLoader& getIrLoader (int slot) noexcept { return *irLoaders[(size_t) juce::jlimit (0, 1, slot)]; }
    CaptureLoader& getCaptureLoader() noexcept { return *captureLoader; }
    MidiLearn& getMidiLearn() noexcept { return midiLearn; }

    void rebuildPresetMenu() { header.getPresetBar().rebuildMenu(); }
    static constexpr int firstUserPresetId = PresetBar::firstUserPresetId;
    int getUserPresetCount() noexcept { return header.getPresetBar().getUserPresetCount(); }

    static const char* const pageHints[numPages];

private:
    void buildSections();
    void buildControls();
    void addControl (SectionId section, std::unique_ptr<juce::Component> control, const juce::String& id);
    void applyDimming (SectionId section);
    void updateFocusOrder();
    void repaintHeader();
    void paintBrand (juce::Graphics&);
    CachedBackground background;
    // Shows a message next to the control it is about.
    void showNoteBeside (juce::Component& control, const juce::String& message);

    void watchAmpModel();
    void watchMicSources();
    void updateDelayTime();
    void animateFlash();

    RigmontProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    Header header { processor };

    ChainStrip chainStrip { processor };
    SpeakerView speakerView { processor };
    ResponseDisplay responseDisplay { processor };
    TunerPanel tunerPanel { processor };
    LevelMeters levelMeters;

    std::array<std::unique_ptr<PillButton>, numPages> pageButtons;
    int currentPage = 0;

    std::array<std::unique_ptr<Section>, numSections> sections;
    std::map<juce::String, Section*> sectionsByKey;
    // The controls of each section in creation order, the order the layout fills.
    std::array<std::vector<juce::Component*>, numSections> sectionControls;

    std::array<std::array<juce::Component*, 3>, numEqBands> eqBandKnobs {};
    std::array<std::unique_ptr<PillButton>, numEqBands> eqBandButtons;
    int selectedBand = 2;

    std::array<std::unique_ptr<IrLoader>, 2> irLoaders;
    std::unique_ptr<CaptureLoader> captureLoader;
    ControlNote fileNote;

    // Declared last so they go first: each control is gone before its section.
    std::vector<std::unique_ptr<juce::Component>> ownedControls;
    // Over the cards, drawing the MIDI badges of the controls; gone first.
    MidiLearn midiLearn;

    std::atomic<float>* ampModelValue = nullptr;
    std::atomic<float>* delaySyncValue = nullptr;
    std::atomic<float>* ampSourceValue = nullptr;
    int lastAmpModel = -1;
    int statusTicks = 0;
    juce::String latency, statusMessage;
    juce::String highlightKey;
    float highlightLevel = 0.0f;
    ChainOrder lastChainOrder = defaultChainOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

} // namespace vrig
