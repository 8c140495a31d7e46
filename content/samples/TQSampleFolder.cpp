#include "TQSampleFolder.h"

juce::Array<juce::File> TQSampleFolder::list (const juce::File& folder, const juce::String& wildcard, bool sorted)
{
    if (! folder.isDirectory() || wildcard.isEmpty())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, wildcard, juce::File::FollowSymlinks::no);

    if (sorted)
    {
        Order order;
        files.sort (order, true);
    }

    return files;
}

int TQSampleFolder::indexOf (const juce::Array<juce::File>& files, const juce::File& file)
{
    const auto path = file.getFullPathName();

    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == path)
            return i;

    return -1;
}
