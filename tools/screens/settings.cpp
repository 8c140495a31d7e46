#include "TQScreens.h"

#include "TQSettings.h"
#include "TQStandaloneHost.h"

namespace tqscreens
{
namespace
{
/** The standalone program's audio host as the settings page sees it, over a device manager
    of its own (this machine may have no device at all). */
struct ScreenHost : TQStandaloneHost
{
    juce::AudioDeviceManager devices;
    juce::AudioDeviceManager& getDeviceManager() noexcept override   { return devices; }
    void setMidiInputEnabled (const juce::String& id, bool on) override   { devices.setMidiInputDeviceEnabled (id, on); }
};

/** Lays every component of the editor out again, as a change of the font size does. */
void relayout (juce::Component& c)
{
    c.resized();

    // A layout may make or drop children: walk a copy, skipping those that went.
    std::vector<juce::Component::SafePointer<juce::Component>> children;

    for (auto* child : c.getChildren())
        children.emplace_back (child);

    for (auto& child : children)
        if (child != nullptr)
            relayout (*child);

    c.repaint();
}

bool shootPage (TQEditor& editor, const juce::File& folder, const juce::String& prefix)
{
    auto& page = editor.getSettingsPage();
    editor.toggleOverlay (TQOverlay::settings);
    settle();

    // The pictures show the default library folder of a user's home rather than the sandbox's.
    page.libraryPathEditor->setText ("/home/user/Documents/Ostrovane/Tactera 4", false);
    auto ok = write (editor, folder, prefix);

    for (int tab = 0; tab < page.deviceTabs->getNumTabs(); ++tab)
    {
        page.deviceTabs->setCurrentTabIndex (tab);
        settle (100);
        const auto name = page.deviceTabs->getTabNames()[tab].toLowerCase().replace (" ", "-");
        ok = write (page, folder, prefix + "-tab-" + name) && ok;
    }

    page.deviceTabs->setCurrentTabIndex (0);
    page.groupTabs->setCurrentTabIndex (1);
    settle (100);
    ok = write (page, folder, prefix + "-choke-groups") && ok;
    page.groupTabs->setCurrentTabIndex (0);

    editor.toggleOverlay (TQOverlay::settings);
    settle();
    return ok;
}
} // namespace

bool shootSettings (TQEditor& editor, TQProcessor&, const juce::File& folder)
{
    // The standalone program's page, with an audio host that lists what the machine offers.
    ScreenHost host;
    host.devices.initialiseWithDefaultDevices (0, 2);
    auto& page = editor.getSettingsPage();
    page.holder = &host;
    page.deviceManager = &host.devices;
    auto ok = shootPage (editor, folder, "settings-standalone");

    // The same page with the larger font sizes of the font size selector, laid out again as
    // the selector does (the setting is not saved).
    for (auto extra : { 10, 20 })
    {
        TQSettings::instance().extraFontHeight = extra;
        relayout (editor);
        ok = shootPage (editor, folder, "settings-standalone-font-plus" + juce::String (extra)) && ok;
    }

    TQSettings::instance().extraFontHeight = 0;
    relayout (editor);
    page.holder = nullptr;
    page.deviceManager = nullptr;

    editor.toggleOverlay (TQOverlay::info);
    settle();
    ok = write (editor, folder, "info") && ok;
    editor.toggleOverlay (TQOverlay::info);
    settle();

    // The plug-ins' page: an editor of a processor made as the VST3 plug-in makes it.
    {
        const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
        {
            TQProcessor plugin (true);
            plugin.prepareToPlay (44100.0, 512);
            std::unique_ptr<TQEditor> pluginEditor (dynamic_cast<TQEditor*> (plugin.createEditor()));
            pluginEditor->setSize (1024, 768);
            pluginEditor->setVisible (true);
            settle();
            ok = shootPage (*pluginEditor, folder, "settings-plugin") && ok;
            pluginEditor.reset();
        }
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
    }

    return ok;
}
} // namespace tqscreens
