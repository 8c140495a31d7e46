/*
 * Gives each preset list test a list of its own, 600 by 500 pixels, in a drag host. A test picks a
 * folder with show, which refreshes the list and lets pending messages run, then reads the result
 * as keys in row order or through one row's component.
 */
#pragma once

#include "TQLibraryListsFixture.h"

#include "TQButton.h"
#include "TQEditor.h"
#include "TQHeaderPanel.h"
#include "TQLibraryPanel.h"
#include "TQPresetController.h"
#include "TQPresetComponent.h"
#include "TQPresetList.h"
#include "TQTagSelectorPanel.h"

using FolderId = TQPresetManager::FolderId;
using Row = TQPresetRow;
using RowComponent = TQPresetComponent;

/** A preset list of its own in a drag host, over the library lists' presets. */
struct PresetListFixture : tqtest::LibraryLists
{
    TQPresetList* list = nullptr;

    void SetUp() override
    {
        LibraryLists::SetUp();
        host = std::make_unique<tqtest::DragHost>();
        auto owned = std::make_unique<TQPresetList> (manager(), nullptr);
        list = owned.release();
        host->addAndMakeVisible (list);
        /* Row heights are percentages of this value, so a row open at 52 ends at 260 pixels. */
        list->referenceHeight = 500;
        list->setBounds (0, 0, 600, 500);
        listOwner.reset (list);
        host->setVisible (true);
    }

    void TearDown() override
    {
        /* The list was built on the manager, so it goes before the base fixture is taken down. */
        listOwner.reset();
        LibraryLists::TearDown();
    }

    void show (FolderId folder, short pack = -1)
    {
        presets().setBrowserFolder (folder, pack);
        list->refresh (false);
        tqtest::runMessageLoopFor (10);
    }

    juce::StringArray keys() const
    {
        juce::StringArray k;
        for (int i = 0; i < list->getNumRows(); ++i)
            k.add (list->getRow (i)->key);
        return k;
    }

    RowComponent* component (int row)
    {
        tqtest::runMessageLoopFor (10);
        /* The row's component is the first child of the item's wrapper; with no wrapper, or a
           child of another type, the result is null. */
        auto* wrapper = list->getItemComponent (list->getRow (row));
        return wrapper != nullptr ? dynamic_cast<RowComponent*> (wrapper->getChildComponent (0)) : nullptr;
    }

    std::unique_ptr<TQPresetList> listOwner;
};

inline juce::String joined (const juce::StringArray& a)   { return a.joinIntoString (", "); }
