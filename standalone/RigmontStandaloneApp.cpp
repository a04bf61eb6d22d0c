// The standalone application: JUCE's standalone window and holder, with an
// About item added to its Options menu. Built into the standalone target
// only, which sets JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP so that JUCE's
// own application class stands aside for this one.
#include "editor/AboutText.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace vrig
{
namespace
{
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

private:
    static constexpr int aboutItem = 100;

    // JUCE's Options menu (items 1 to 4, handled by the base class), then About.
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (2, TRANS ("Save current state..."));
        menu.addItem (3, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (4, TRANS ("Reset to default state"));
        menu.addSeparator();
        menu.addItem (aboutItem, "About " + juce::String (JucePlugin_Name) + "...");
        menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (menuChosen, this));
    }

    static void menuChosen (int result, StandaloneWindow* window)
    {
        if (window == nullptr || result == 0)
            return;
        if (result == aboutItem)
            juce::AlertWindow::showMessageBoxAsync (
                juce::MessageBoxIconType::NoIcon, "About " + juce::String (JucePlugin_Name), aboutText(), "OK", window);
        else
            window->handleMenuResult (result);
    }
};

// JUCE's standalone application, creating the window above.
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName =
            (juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Linux) != 0 ? "~/.config" : "";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // A dialog still open gets the chance to close before the app quits.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace
} // namespace vrig

JUCE_CREATE_APPLICATION_DEFINE (vrig::StandaloneApp)
