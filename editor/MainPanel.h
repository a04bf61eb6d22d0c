#pragma once
// The whole rig on one panel of 1440 x 780 pixels: header with presets and
// the tuner switch, the displays, four pages of section cards holding every
// control, and the one 60 Hz tick that animates it all. The editor scales
// the panel to its window.
#include "editor/CachedBackground.h"
#include "editor/ChainStrip.h"
#include "editor/CaptureLoader.h"
#include "editor/IrLoader.h"
#include "editor/LevelMeters.h"
#include "editor/MainPanelLayout.h"
#include "editor/Palette.h"
#include "editor/PillButton.h"
#include "editor/PresetBox.h"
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
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    PillButton& getSaveButton() noexcept { return saveButton; }
    PillButton& getTunerButton() noexcept { return tunerButton; }
    ChainStrip& getChainStrip() noexcept { return chainStrip; }
    ResponseDisplay& getResponseDisplay() noexcept { return responseDisplay; }
    LevelMeters& getLevelMeters() noexcept { return levelMeters; }
    TunerPanel& getTunerPanel() noexcept { return tunerPanel; }
    IrLoader& getIrLoader (int slot) noexcept { return *irLoaders[(size_t) juce::jlimit (0, 1, slot)]; }
    CaptureLoader& getCaptureLoader() noexcept { return *captureLoader; }

    // Lists the factory presets and the user preset files as they are now,
    // and shows the current preset, its entry ticked.
    void rebuildPresetMenu();
    // The menu text of a user preset file: the name stored in it, else its
    // file name without the extension.
    static juce::String presetMenuLabel (const juce::File& file);
    static constexpr int firstUserPresetId = 1000;
    static constexpr int maxUserPresets = 256;
    int getUserPresetCount() const noexcept { return userPresetCount; }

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
    void promptForPresetName();
    void presetChosen();
    void showPresetName();
    // The entry of the current preset: the user file it came from, or the
    // factory program it still is; 0 when neither is listed.
    int currentPresetEntry() const;

    void watchAmpModel();
    // Greys out a control that does nothing now, so it cannot be turned.
    static void showInert (juce::Component&, bool inert, bool sectionOn);
    void updateDelayTime();
    void animateFlash();

    RigmontProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    PresetBox presetBox;
    PillButton saveButton { "SAVE", Palette::teal };
    PillButton tunerButton { "TUNER", Palette::red };
    std::array<juce::File, maxUserPresets> userPresetFiles;
    int userPresetCount = 0;
    juce::String shownPresetName;
    juce::File shownPresetFile;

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

    // Declared last so they go first: each control is gone before its section.
    std::vector<std::unique_ptr<juce::Component>> ownedControls;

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
