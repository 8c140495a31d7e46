/*
 * Keeps the shown pack's texts in three text editors that stay hidden unless edited, and draws
 * their contents itself while they are hidden. presetBrowserFolderChanged loads the editors and
 * the image from the preset manager. An edit button shows its editor; Return or loss of focus
 * hides it and stores the text, Escape brings the old text back. With no pack shown, the same
 * editors and pendingImage gather the data of a new pack, which savePack creates once it has a
 * name. Image changes go to the manager and come back through packImageChanged. resized sets
 * captionHeight, which the painting needs.
 */
#include "TQPackHeader.h"

#include "TQFileNameFilter.h"
#include "TQFilePatterns.h"
#include "TQPalette.h"
#include "TQPopups.h"
#include "TQResources.h"

namespace
{
// The fraction is cut off, not rounded: 15 percent of 90 is 13.5 and gives 13.
int pc (int v, float percent) noexcept   { return (int) ((float) v * percent / 100.0f); }

// Negative sizes become 0 before the box grows, so a cramped layout still yields a valid
// rectangle. A 15 by 15 box grown by 15 becomes 45 by 45 around the same centre.
juce::Rectangle<int> grownBox (int x, int y, int w, int h, int by)
{
    return juce::Rectangle<int> (x, y, juce::jmax (0, w), juce::jmax (0, h)).expanded (by);
}
} // namespace

TQPackHeader::BackgroundImage::BackgroundImage (TQPackHeader& h) : header (h)
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void TQPackHeader::BackgroundImage::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::listBackground);
}

//==============================================================================
TQPackHeader::TQPackHeader (TQLibraryBrowser& o) : owner (o), presetManager (&o.getPresetManager())
{
    setOpaque (true);
    // Added first, so it lies behind the image, buttons and editors. It covers the whole header,
    // so anything drawn in the header's own paint lies beneath it; the texts are therefore drawn
    // in paintOverChildren.
    addAndMakeVisible (backgroundImage);
    addAndMakeVisible (imageView);
    // Presses on the image arrive in this header's mouseDown, next to the header's own.
    imageView.addMouseListener (this, false);

    auto setUp = [this] (TQDrawableButton& b, const char* normal, const char* down, float margin, std::function<void()> click)
    {
        b.drawShape = false;
        b.setIcons (normal, down);
        b.imageMarginPercent = margin;
        b.onClick = std::move (click);
        addAndMakeVisible (b);
    };

    setUp (addImageButton, "plus", "plusdown", 36.0f, [this] { chooseImage(); });
    setUp (removeImageButton, "close", "closedown", 42.0f, [this] { removeImage(); });

    setUp (editNameButton, "editinactive", "editactive", 35.0f, [this] { startEditing (nameEditor); });
    styleField (nameEditor);
    // Passing true hands the filter to the editor, which deletes it.
    nameEditor.setInputFilter (new TQFileNameFilter(), true);
    nameEditor.onReturnKey = [this] { savePack(); };
    nameEditor.onEscapeKey = [this]
    {
        // Hidden before the text is put back: onFocusLost saves only a visible editor, so the loss
        // of focus that follows does not store the abandoned text.
        nameEditor.setVisible (false);
        const auto pack = getShownPack();
        nameEditor.setText (pack ? pack->name : juce::String(), true);
        repaint();
    };
    // savePack hides the editor as its first step, so after Return this test fails and the name is
    // not saved twice.
    nameEditor.onFocusLost = [this] { if (nameEditor.isVisible()) savePack(); };
    addChildComponent (nameEditor);

    setUp (editAuthorButton, "editinactive", "editactive", 35.0f, [this] { startEditing (authorEditor); });
    styleField (authorEditor);
    authorEditor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (30, {}), true);
    authorEditor.onReturnKey = [this] { saveAuthor(); };
    authorEditor.onEscapeKey = [this] { restoreAuthor(); };
    authorEditor.onFocusLost = [this] { if (authorEditor.isVisible()) saveAuthor(); };
    addChildComponent (authorEditor);

    setUp (editDescriptionButton, "editinactive", "editactive", 35.0f, [this] { startEditing (descriptionEditor); });
    styleField (descriptionEditor);
    descriptionEditor.setMultiLine (true, true);
    // Return ends the edit through onReturnKey, while long text still wraps onto further lines.
    descriptionEditor.setReturnKeyStartsNewLine (false);
    descriptionEditor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (120, {}), true);
    descriptionEditor.onReturnKey = [this] { saveDescription(); };
    descriptionEditor.onEscapeKey = [this]
    {
        descriptionEditor.setVisible (false);
        const auto pack = getShownPack();
        descriptionEditor.setText (pack ? pack->description : juce::String(), true);
        repaint();
    };
    descriptionEditor.onFocusLost = [this] { if (descriptionEditor.isVisible()) saveDescription(); };
    addChildComponent (descriptionEditor);

    // Comes last, so that the manager's calls find the controls set up. The constructor loads no
    // pack: the fields stay empty until presetBrowserFolderChanged is called.
    presetManager->addListener (this);
}

TQPackHeader::~TQPackHeader()
{
    presetManager->removeListener (this);
    imageView.removeMouseListener (this);
}

void TQPackHeader::styleField (juce::TextEditor& e)
{
    e.setColour (juce::TextEditor::backgroundColourId, TQPalette::listBackground);
    e.setColour (juce::TextEditor::outlineColourId, TQPalette::transparent);
    e.setColour (juce::TextEditor::focusedOutlineColourId, TQPalette::transparent);
    e.setColour (juce::TextEditor::textColourId, TQPalette::text);
    e.setColour (juce::TextEditor::highlightColourId, TQPalette::secondaryText);
    e.setColour (juce::CaretComponent::caretColourId, TQPalette::text);
}

juce::String TQPackHeader::defaultAuthor()
{
    return juce::SystemStats::getLogonName().substring (0, 255);
}

std::optional<TQPresetManager::Pack> TQPackHeader::getShownPack() const
{
    if (presetManager->getBrowserFolder() != TQPresetManager::FolderId::Pack)
        return std::nullopt;

    return presetManager->getPack ((int) presetManager->getBrowserPackIndex());
}

bool TQPackHeader::hasImageTarget() const
{
    // A negative index stands for the pack not yet created, whose image waits in pendingImage. An
    // index of 0 or more counts only if it leads to a pack.
    return presetManager->getBrowserPackIndex() < 0 || getShownPack().has_value();
}

// Builds the callback given to setPackImage. packImageChanged reads pendingImage when the index is
// negative, so the image of a new pack shows only if it was stored here before that call.
TQPackCatalogue::ImageReceiver TQPackHeader::pendingImageReceiver()
{
    // The image job may end after the header has gone (the editor closed meanwhile).
    return [safe = juce::Component::SafePointer<TQPackHeader> (this)] (std::pair<juce::String, juce::Image> image)
    {
        if (auto* header = safe.getComponent())
            header->pendingImage = std::move (image);
    };
}

void TQPackHeader::startEditing (juce::TextEditor& e)
{
    // Made visible before the focus is asked for, because a component that is not on screen cannot
    // take it.
    e.setVisible (true);
    e.toFront (true);

    if (e.isShowing())
        e.grabKeyboardFocus();

    // Going to the end without selecting and then to the top while selecting marks the whole text,
    // so typing replaces it, and leaves the caret at the start.
    e.moveCaretToEnd (false);
    e.moveCaretToTop (true);
}

void TQPackHeader::updateImageButtons()
{
    addImageButton.setVisible (! imageView.getImage().isValid());
    // isVisible gives the button's own flag, whatever its parents do, so exactly one of the two is
    // shown even while the header itself is hidden.
    removeImageButton.setVisible (! addImageButton.isVisible());
}

void TQPackHeader::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &imageView)
    {
        juce::Component::SafePointer<TQPackHeader> safe (this);
        // The click is posted, so the dialog opens after this mouse event has been dealt with; the
        // safe pointer covers a header deleted in between. It works with an image present too,
        // which lets a new one replace it.
        juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->addImageButton.triggerClick(); });
    }
}

void TQPackHeader::chooseImage()
{
    auto chooser = std::make_unique<juce::FileChooser> ("Load image for pack [" + nameEditor.getText() + "]..",
                                                        owner.getLastImageFolder(), anyCaseFilePatterns ("*.jpg;*.jpeg;*.gif;*.png"), true, false, nullptr);
    owner.launchChooser (std::move (chooser), juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [safe = juce::Component::SafePointer<TQPackHeader> (this)] (const juce::Array<juce::URL>& results)
                         {
                             // The dialog may outlast the header. A cancelled dialog gives no
                             // results and so an empty file, which imageChosen ignores.
                             if (safe != nullptr)
                                 safe->imageChosen (results.isEmpty() ? juce::File() : results.getFirst().getLocalFile());
                         });
}

void TQPackHeader::imageChosen (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty() || ! chosen.existsAsFile())
        return;

    // Tested now and not when the dialog was opened, since another pack may have been selected
    // meanwhile; the image goes to the pack that is current at this point.
    if (hasImageTarget())
    {
        presetManager->setPackImage (presetManager->getBrowserPackIndex(), chosen, {}, pendingImageReceiver());
        owner.getLastImageFolder() = chosen.getParentDirectory();
    }
}

void TQPackHeader::removeImage()
{
    // An empty file in place of a chosen one takes the image away.
    if (hasImageTarget())
        presetManager->setPackImage (presetManager->getBrowserPackIndex(), {}, {}, pendingImageReceiver());

    updateImageButtons();
}

void TQPackHeader::savePack()
{
    // Must precede everything else, as the onFocusLost handler relies on the editor being hidden
    // by now.
    nameEditor.setVisible (false);
    const auto n = nameEditor.getText().trim();

    if (const auto pack = getShownPack())
    {
        // The name is compared after trimming: " Drums " typed for the pack "Drums" counts as
        // unchanged, and the editor goes back to the stored spelling.
        if (n.isNotEmpty() && n != pack->name)
        {
            if (presetManager->setCurrentPackName (n))
            {
                owner.packsChanged();
            }
            else
            {
                owner.getPopups().addPopupMessage (TQPopupType::packExists, n);

                // The rename was refused, so the editor, whose text is what the header draws, must
                // return to the name the pack still has.
                if (const auto still = getShownPack())
                    nameEditor.setText (still->name, false);
            }
        }
        else
        {
            nameEditor.setText (pack->name, false);
        }
    }
    else if (n.isNotEmpty())
    {
        // No pack is shown, so the form becomes a new one. Author, description and image were only
        // held here until now, because without a pack their own save methods have nothing to write
        // to.
        auto record = std::make_unique<TQPresetManager::Pack>();
        record->name = n;
        record->author = authorEditor.getText();
        record->description = descriptionEditor.getText();
        record->image = pendingImage;

        if (presetManager->addPack (record))
        {
            owner.packsChanged();
        }
        else
        {
            owner.getPopups().addPopupMessage (TQPopupType::packExists, n);
            // Only the name is cleared; author, description and image stay for another try.
            nameEditor.setText ({}, false);
        }
    }

    repaint();
}

void TQPackHeader::saveAuthor()
{
    authorEditor.setVisible (false);

    // Without a pack nothing is stored: the text stays in the editor until savePack reads it.
    if (const auto pack = getShownPack())
        presetManager->setPackAuthor (pack->name, authorEditor.getText());

    repaint();
}

void TQPackHeader::restoreAuthor()
{
    authorEditor.setVisible (false);
    const auto pack = getShownPack();
    // A new pack's form falls back to the logon name, not to an empty field.
    authorEditor.setText (pack ? pack->author : defaultAuthor(), false);
    repaint();
}

void TQPackHeader::saveDescription()
{
    descriptionEditor.setVisible (false);

    if (const auto pack = getShownPack())
        presetManager->setPackDescription (pack->name, descriptionEditor.getText());

    repaint();
}

void TQPackHeader::presetBrowserFolderChanged()
{
    // Other folders leave the fields as they are; they are loaded afresh when a pack is next
    // selected.
    if (presetManager->getBrowserFolder() != TQPresetManager::FolderId::Pack)
        return;

    if (const auto pack = getShownPack())
    {
        nameEditor.setText (pack->name, false);
        authorEditor.setText (pack->author, false);
        descriptionEditor.setText (pack->description, false);
        imageView.setImage (pack->image.second);
    }
    else
    {
        nameEditor.setText ({}, false);
        authorEditor.setText (defaultAuthor(), false);
        descriptionEditor.setText ({}, false);
        imageView.setImage ({});
        // Without this, an image chosen for a form that was then left would end up in the next new
        // pack.
        pendingImage = {};
    }

    updateImageButtons();
    repaint();
}

void TQPackHeader::packImageChanged (short packIndex)
{
    if (packIndex != presetManager->getBrowserPackIndex())
        return;

    // For the new pack's form the image comes from pendingImage, as there is no pack to ask.
    if (packIndex < 0)
        imageView.setImage (pendingImage.second);
    else if (const auto pack = getShownPack())
        imageView.setImage (pack->image.second);

    updateImageButtons();
    repaint();
}

void TQPackHeader::paint (juce::Graphics& g)
{
    // The header is declared opaque, so it has to cover its whole area with a solid colour.
    g.fillAll (juce::Colour (0xff131321));
}

void TQPackHeader::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto c = pc (H, 15.0f);
    const auto aw = juce::jmax (0, W - 2 * c), ah = juce::jmax (0, H - 2 * c);

    backgroundImage.setBounds (0, 0, W, H);

    // The image is as wide as the padded height, if the width allows. At 800 by 200 the padding c
    // is 30, leaving 740 by 140, and the image becomes 140 by 140 at (30, 30).
    const auto s = juce::jmin (aw, ah);
    imageView.setBounds (c, c, s, ah);

    const auto f = pc (H, 50.0f);
    addImageButton.setBounds (imageView.getX() + (imageView.getWidth() - f) / 2, imageView.getY() + (imageView.getHeight() - f) / 2, f, f);

    const auto e = pc (H, 10.0f);
    const auto iw = juce::jmin (imageView.getWidth(), e), ih = juce::jmin (imageView.getHeight(), e);
    removeImageButton.setBounds (grownBox (imageView.getRight() - iw, imageView.getY(), iw, ih, e));

    // The text column takes what is left beside the image: for 800 by 200 the gap is 40, so it
    // starts at 210 and is 560 wide.
    const auto g = juce::jmin (aw - s, pc (W, 5.0f));
    const auto X = c + s + g, E = aw - s - g;

    // Three rows share the padded height, each with a caption on top. With 140 that is 46 a row
    // and a caption of 15, so the name editor starts at 45 and the author editor at 91.
    const auto third = (float) ah * 33.333332f / 100.0f;
    const auto v = (int) third;
    const auto t = juce::roundToInt (0.32f * third);
    captionHeight = t;

    const auto y1 = c, r1 = juce::jmin (ah, v);
    const auto y2 = y1 + r1, r2 = juce::jmin (ah - r1, v);
    const auto y3 = y2 + r2;
    const auto b1 = juce::jmin (r1, t), b2 = juce::jmin (r2, t), b3 = juce::jmin (juce::jmin (ah - r1 - r2, v), t);

    const auto k1 = pc (W, 18.0f), k2 = pc (W, 11.0f);
    editNameButton.setBounds (grownBox (X + k1, y1, juce::jmin (juce::jmax (0, E - k1), t), b1, t));
    nameEditor.setBounds (X, y1 + b1, E, juce::jmax (0, juce::jmin (r1 - b1, (int) (1.2f * (float) t))));

    editAuthorButton.setBounds (grownBox (X + k2, y2, juce::jmin (juce::jmax (0, E - k2), t), b2, t));
    authorEditor.setBounds (X, y2 + b2, E, juce::jmax (0, juce::jmin (r2 - b2, (int) (1.2f * (float) t))));

    editDescriptionButton.setBounds (grownBox (X + k1, y3, juce::jmin (juce::jmax (0, E - k1), t), b3, t));
    // The description runs to 97 percent of the header's height, past the end of its row: from 137
    // to 194 at a height of 200. In a very low header its height becomes 0.
    const auto top = y3 + b3, bottom = pc (H, 97.0f);
    descriptionEditor.setBounds (X, juce::jmin (bottom, top), E, juce::jmax (0, bottom - top));

    const auto font = TQResources::getWavehausSemiBoldFont (0.9f * (float) t, 0.1f);

    for (auto* field : { &nameEditor, &authorEditor, &descriptionEditor })
        field->applyFontToAllText (font);
}

void TQPackHeader::paintOverChildren (juce::Graphics& g)
{
    if (! isVisible())
        return;

    const auto H = (float) getHeight();
    const auto t = captionHeight;

    if (! imageView.getImage().isValid())
    {
        g.setColour (TQPalette::secondaryText);
        auto box = imageView.getBounds().toFloat().expanded (H / 100.0f);
        box.setSize (juce::jmax (0.0f, box.getWidth()), juce::jmax (0.0f, box.getHeight()));
        g.drawRoundedRectangle (box, H * 0.025f, H * 0.005f);
    }

    g.setFont (TQResources::getWavehausSemiBoldFont (0.9f * (float) t, 0.1f));
    g.setColour (TQPalette::secondaryText);
    auto caption = [&] (const juce::TextEditor& f, const char* text, int h)
    {
        // The caption sits one caption height above its editor and is centred in the height passed
        // in. The tall description editor's own height would push its caption down into the text,
        // so that call passes the caption height.
        g.drawText (text, f.getX(), f.getY() - t, f.getWidth(), h, juce::Justification::centredLeft, true);
    };
    caption (nameEditor, "Pack Name", nameEditor.getHeight());
    caption (authorEditor, "Author", authorEditor.getHeight());
    caption (descriptionEditor, "Description", juce::jmax (0, t));

    auto textOf = [&] (const juce::TextEditor& f, const char* placeholder)
    {
        const auto text = f.getText();
        // Sets the colour for the drawing that follows as well as choosing the text, so it must be
        // called before drawText.
        g.setColour ((text.isNotEmpty() ? TQPalette::text : TQPalette::greyText));
        return text.isNotEmpty() ? text : juce::String (placeholder);
    };

    // While an editor is open it draws its own text; drawing it here too would show it twice.
    if (! nameEditor.isVisible())
    {
        const auto text = textOf (nameEditor, "Enter new pack name to save it");
        g.drawText (text, nameEditor.getX(), nameEditor.getY() + pc (t, 10.0f), nameEditor.getWidth(), nameEditor.getHeight(),
                    juce::Justification::centredLeft, true);
    }

    if (! authorEditor.isVisible())
    {
        const auto text = textOf (authorEditor, "Your name");
        g.drawText (text, authorEditor.getX(), authorEditor.getY() + pc (t, 10.0f), authorEditor.getWidth(), authorEditor.getHeight(),
                    juce::Justification::centredLeft, true);
    }

    if (! descriptionEditor.isVisible())
    {
        const auto text = textOf (descriptionEditor, "Short description goes here");
        g.drawFittedText (text, descriptionEditor.getX(), descriptionEditor.getY() + pc (t, 30.0f), descriptionEditor.getWidth(),
                          descriptionEditor.getHeight(), juce::Justification::topLeft, 6, 1.0f);
    }
}
