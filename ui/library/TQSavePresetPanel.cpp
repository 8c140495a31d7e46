/*
 * Collects a name and three genre tags and writes the current state as a user preset. prefill
 * starts each showing from the current preset, chooseTag lets the tag selector change one entry of
 * tags, and updateTagButtons brings the buttons in line with them. save checks the name against
 * the factory presets first and the user presets second, and either refuses, asks or writes.
 * Answers from the selector and the popup arrive later through callbacks, which hold a guarded
 * pointer because the panel may be gone by then.
 */
#include "TQSavePresetPanel.h"

#include "TQGenres.h"
#include "TQFileNameFilter.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQTagSelectorPanel.h"

namespace
{
// A tag beyond the table shows the first entry's name, so an unknown value cannot read past the
// end.
juce::String genreName (std::uint8_t tag)
{
    return tag < TQGenres::genreNames.size() ? juce::String (TQGenres::genreNames[tag]) : juce::String (TQGenres::genreNames[0]);
}
} // namespace

TQSavePresetPanel::TQSavePresetPanel (TQManager& manager, TQTagSelectorPanel* selector)
    : presetManager (manager.getPresetManager()), popups (manager.getPopups()), tagSelector (selector)
{
    tagLook.textHeightPercent = 50.0f;

    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, TQPalette::textBox);
    nameEditor.setColour (juce::TextEditor::outlineColourId, TQPalette::transparent);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, TQPalette::transparent);
    nameEditor.setColour (juce::TextEditor::textColourId, TQPalette::text);
    nameEditor.setColour (juce::TextEditor::highlightColourId, TQPalette::secondaryText);
    nameEditor.setColour (juce::CaretComponent::caretColourId, TQPalette::text);
    // The editor takes ownership of the filter and deletes it.
    nameEditor.setInputFilter (new TQFileNameFilter(), true);
    // Return goes through the button, so both ways of saving run the same handler.
    nameEditor.onReturnKey = [this] { saveButton.triggerClick(); };
    addAndMakeVisible (nameEditor);

    tagLook.drawArrow = false;

    for (int i = 0; i < 3; ++i)
    {
        auto& b = tagButtons[(size_t) i];
        b.setWantsKeyboardFocus (false);
        b.setLookAndFeel (&tagLook);
        b.setButtonText (TQGenres::genreNames[0]);
        b.onClick = [this, i] { chooseTag (i); };
        addAndMakeVisible (b);
    }

    saveButton.setButtonText ("SAVE");
    saveButton.drawShape = true;
    saveButton.cornerPercent = 20.0f;
    saveButton.fillColour = TQPalette::gradientTop;
    saveButton.fillDownColour = TQPalette::buttonFill;
    saveButton.fontPercent = 42.0f;
    saveButton.minimumFontHeight = 11.0f;   // the display face's "S" closes into a "B" below this
    saveButton.plainFace = true;
    saveButton.textColour = TQPalette::text;
    saveButton.onClick = [this] { save(); };
    addAndMakeVisible (saveButton);

    closeButton.setIcons ("close", "closedown");
    closeButton.imageMarginPercent = 30.0f;
    addAndMakeVisible (closeButton);

    randomNameButton.setIcons ("randominactive", "randomactive");
    randomNameButton.drawShape = true;
    randomNameButton.fillColour = TQPalette::secondaryText;
    randomNameButton.fillDownColour = TQPalette::secondaryText;
    randomNameButton.imageMarginPercent = 20.0f;
    randomNameButton.onClick = [this]
    {
        nameEditor.clear();
        nameEditor.setText (TQResources::getRandomName(), false);
    };
    addAndMakeVisible (randomNameButton);
}

TQSavePresetPanel::~TQSavePresetPanel()
{
    // The buttons only refer to tagLook, so they are detached before the members are destroyed.
    for (auto& b : tagButtons)
        b.setLookAndFeel (nullptr);
}

void TQSavePresetPanel::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    g.setColour (TQPalette::listBackground);
    // A thin strip at the bottom stays unpainted: at a height of 400 the fill covers 395.
    g.fillRect (0, 0, W, juce::jmin (H, (int) ((float) H * 0.9885f)));

    g.setColour (TQPalette::secondaryText);
    g.setFont (TQResources::getNexaBoldFont ((float) H * 0.0716f, 0.1f));
    g.drawText ("Save New Preset", 0, (int) ((float) H * 0.11f), W, juce::jmax (0, (int) ((float) H * 0.1f)),
                juce::Justification::centred, true);

    g.setColour (TQPalette::textBox);
    // The box is drawn here because it is wider than the editor, which leaves room inside it for
    // the random-name button. Its bounds come from resized.
    g.fillRoundedRectangle (nameBox.toFloat(), (float) nameBox.getHeight() * 0.2f);
}

void TQSavePresetPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    auto pc = [] (int v, float percent) { return (int) ((float) v * percent / 100.0f); };

    const auto s = juce::jmax (0, pc (H, 16.0f));
    closeButton.setBounds (pc (W, 92.4f), pc (H, 3.7f), s, s);

    const auto w = pc (W, 86.5f);
    // In a panel 500 by 300 the box is at (34, 82) and measures 432 by 44. The save button and the
    // tag row take their edges from it.
    nameBox = { (W - w) / 2, pc (H, 27.54f), w, pc (H, 14.7f) };

    saveButton.setBounds (nameBox.getX(), pc (H, 70.15f), nameBox.getWidth(), nameBox.getHeight());

    // The editor gives up one box height on both sides, not just on the button's side, so centred
    // text stays in the middle of the box.
    const auto i = pc (H, 14.7f);
    nameEditor.setBounds (nameBox.getX() + i, nameBox.getY(), juce::jmax (0, nameBox.getWidth() - 2 * i),
                          juce::jmax (0, nameBox.getHeight()));
    // Applied to the existing text too, since setting the font alone would affect only what is
    // typed afterwards.
    nameEditor.applyFontToAllText (TQResources::getWavehausBoldFont ((float) nameEditor.getHeight() * 0.5177f, 0.1f));
    const auto indent = pc (nameEditor.getWidth(), 4.112f);

    if (nameEditor.getLeftIndent() != indent || nameEditor.getTopIndent() != 0)
        nameEditor.setIndents (indent, 0);

    const auto a = pc (H, 3.5f);
    const auto rs = juce::jmax (0, pc (H, 14.7f) - 2 * a);
    randomNameButton.setBounds (nameEditor.getRight() - pc (H, 2.0f) + a, pc (H, 27.54f) + a, rs, rs);

    // In the 500 wide panel g is 147, so each tag button is 432 - 294 = 138 wide. They start at
    // 34, 181 and 328 with gaps of 9; the last is placed from the right edge, so rounding cannot
    // push it past the box.
    const auto g = pc (W, 29.5f);
    const auto tw = juce::jmax (0, nameBox.getWidth() - 2 * g), th = juce::jmax (0, pc (H, 14.7f)), ty = pc (H, 49.3f);
    tagButtons[0].setBounds (nameBox.getX(), ty, tw, th);
    tagButtons[1].setBounds (nameBox.getX() + g, ty, tw, th);
    tagButtons[2].setBounds (nameBox.getX() + nameBox.getWidth() - tw, ty, tw, th);

    nameEditor.toBehind (&randomNameButton);
}

void TQSavePresetPanel::prefill()
{
    const auto key = presetManager.getCurrentPresetKey();
    // Keys of factory presets start with F, and save refuses a factory name. The suffix makes the
    // proposal usable at once: Deep is offered as Deep (edit).
    const juce::String suffix = key.startsWith ("F") ? " (edit)" : "";

    nameEditor.setText (TQPresetManager::getPresetDisplayName (key) + suffix, true);
    nameEditor.toFront (true);

    // Focus can only be taken by a component that is on screen.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();

    // Moving the caret to the end and then to the top with selection on marks the whole name, so
    // typing replaces it while its beginning stays in view.
    nameEditor.moveCaretToEnd (false);
    nameEditor.moveCaretToTop (true);

    // A copy: changes stay in this panel until the preset is saved.
    tags = presetManager.getCurrentPresetTags();
    updateTagButtons();
}

void TQSavePresetPanel::updateTagButtons()
{
    for (size_t i = 0; i < 3; ++i)
        if (tagButtons[i].getButtonText() != genreName (tags[i]))
            tagButtons[i].setButtonText (genreName (tags[i]));
}

void TQSavePresetPanel::chooseTag (int slot)
{
    juce::Component::SafePointer<TQSavePresetPanel> safe (this);

    if (tagSelector == nullptr)
        return;

    // The selector gets all three tags, so it can tell which ones the other slots hold. It is also
    // given this panel as its opener.
    tagSelector->showForSlot (tags, slot, [safe, slot] (std::uint8_t tag)
    {
        if (safe != nullptr && tag != safe->tags[(size_t) slot])
        {
            safe->tags[(size_t) slot] = tag;
            safe->updateTagButtons();
        }
    }, this);
}

void TQSavePresetPanel::save()
{
    const auto name = nameEditor.getText().trim();

    if (name.isEmpty())
        return;

    // The two kinds of preset share one name space for the user but differ in the key's first
    // letter, so each is looked up with its own prefix.
    const bool factoryName = presetManager.isFactoryPreset ("F" + name);
    const bool userName = presetManager.isUserPreset ("U" + name);

    // Checked first, so a factory name is refused even if a user preset has it too. The panel
    // stays open for another name.
    if (factoryName)
    {
        popups.addPopupMessage (TQPopupType::factoryPresetExists, name);
        return;
    }

    if (userName)
    {
        juce::Component::SafePointer<TQSavePresetPanel> safe (this);
        // Name and tags are copied when the question is asked, so the overwrite saves exactly what
        // was on show then.
        const auto chosen = tags;

        popups.addPopupMessage (TQPopupType::confirmPresetOverwrite, name, [safe, name, chosen] (int result)
        {
            if (safe == nullptr)
                return;

            // Any answer other than yes counts as no and leads back to the name.
            if (result != TQPopups::resultYes)
            {
                safe->nameEditor.grabKeyboardFocus();
                return;
            }

            // A failed overwrite says so and leaves the panel open for another try.
            if (! safe->presetManager.savePreset ("U" + name, chosen, true))
            {
                safe->popups.addPopupMessage (TQPopupType::presetSaveFailed, name);
                return;
            }

            // onPresetSaved is not called on this path, as the preset was already in the list.
            safe->closeButton.triggerClick();
        });
        return;
    }

    // The last argument is true only after a confirmed overwrite; here the name was found to be
    // unused.
    if (presetManager.savePreset ("U" + name, tags, false))
    {
        if (onPresetSaved)
            onPresetSaved();
    }
    else
    {
        popups.addPopupMessage (TQPopupType::presetSaveFailed, name);
    }

    closeButton.triggerClick();
}
