#pragma once

#include "TQButton.h"
#include "TQLibraryBrowser.h"
#include "TQPalette.h"
#include "TQPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

/** The strip above the preset list while a pack is the browser folder: the pack's image,
    name, author and description, each editable; with no pack it is the form of a new one. */
class TQPackHeader : public juce::Component,
                     public TQPresetManager::Listener
{
public:
    /** The header's background: a plain fill, buffered, deaf to the mouse. */
    class BackgroundImage : public juce::ImageComponent
    {
    public:
        explicit BackgroundImage (TQPackHeader& header);
        ~BackgroundImage() override = default;
        void paint (juce::Graphics& g) override;

    private:
        TQPackHeader& header;
    };

    explicit TQPackHeader (TQLibraryBrowser& owner);
    ~TQPackHeader() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void presetBrowserFolderChanged() override;
    void packImageChanged (short packIndex) override;

    void chooseImage();
    void imageChosen (const juce::File& chosen);
    void removeImage();
    void savePack();
    void saveAuthor();
    void restoreAuthor();
    void saveDescription();

    /** The add button shows while there is no image, the remove button while there is one. */
    void updateImageButtons();

    /** A copy of the pack the header shows, or nothing (folder 5 without a valid pack index,
        or another folder). */
    std::optional<TQPresetManager::Pack> getShownPack() const;

    /** The user name a new pack's author starts with. */
    static juce::String defaultAuthor();

    BackgroundImage backgroundImage { *this };
    juce::ImageComponent imageView;
    TQDrawableButton addImageButton { TQPalette::transparent };
    TQDrawableButton removeImageButton { TQPalette::transparent };
    TQDrawableButton editNameButton { TQPalette::transparent };
    TQDrawableButton editAuthorButton { TQPalette::transparent };
    TQDrawableButton editDescriptionButton { TQPalette::transparent };
    juce::TextEditor nameEditor, authorEditor, descriptionEditor;
    int captionHeight = 0;
    std::pair<juce::String, juce::Image> pendingImage;

private:
    void startEditing (juce::TextEditor& editor);
    void styleField (juce::TextEditor& editor);
    /** Whether a chosen image has somewhere to go: the pack shown, or the one not yet created. */
    bool hasImageTarget() const;
    TQPackCatalogue::ImageReceiver pendingImageReceiver();

    TQLibraryBrowser& owner;
    TQPresetManager* presetManager;

    JUCE_DECLARE_NON_COPYABLE (TQPackHeader)
};
