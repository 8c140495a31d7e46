/*
 * Keeps two preferences as attributes of one XML root element and mirrors them in atomics. The
 * constructor loads the file at once, so the shared instance holds the stored values before its
 * first caller sees it. Changing an atomic does not touch the disk; the new value is stored when
 * save() writes both.
 */
#include "TQSettings.h"

#include "TQDocumentFile.h"
#include "TQPaths.h"
#include "TQXmlDocumentReader.h"

namespace
{
    constexpr char rootTag[] = "TacteraSettings";
    constexpr char extraFontHeightAttribute[] = "extraFontHeight";
    constexpr char autosaveRemixAttribute[] = "autosaveRemix";
}

TQSettings& TQSettings::instance()
{
    static TQSettings settings (appDataFolder().getChildFile (settingsFileName));
    return settings;
}

TQSettings::TQSettings (const juce::File& file) : settingsFile (file)
{
    load();
}

int TQSettings::parseLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Capping at each digit keeps the product far inside 64 bits however long the digit run
        // is: "99999999999" stays at 2147483647. Parsing ends at the first other character, so
        // "-12abc" gives -12, and text without leading digits gives 0.
        value = std::min<juce::int64> (value * 10 + (*p - '0'), std::numeric_limits<int>::max());
        ++p;
    }

    return (int) (negative ? -value : value);
}

void TQSettings::load()
{
    if (! settingsFile.existsAsFile())
        return;

    auto xml = TQXmlDocumentReader::parseFile (settingsFile);

    // Up to here nothing has been assigned, so a failed read keeps the current values. Once a
    // document parses, both are set, and an absent attribute resets its value to 0 or false.
    if (xml == nullptr)
        return;

    // The root's name is not checked: its attributes are what counts.
    int fontHeight = 0;
    if (xml->hasAttribute (extraFontHeightAttribute))
        fontHeight = parseLeadingInteger (xml->getStringAttribute (extraFontHeightAttribute));

    // A hand-edited file can hold any number: 35 becomes 20 and -3 becomes 0.
    extraFontHeight = juce::jlimit (0, 20, fontHeight);
    autosaveRemix = xml->hasAttribute (autosaveRemixAttribute) && xml->getBoolAttribute (autosaveRemixAttribute);
}

bool TQSettings::save()
{
    // An empty folder in the file's place gives way; anything else stays.
    if (settingsFile.isDirectory() && ! settingsFile.deleteFile())
        return false;

    if (! settingsFile.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement root (rootTag);
    root.setAttribute (extraFontHeightAttribute, extraFontHeight.load());
    root.setAttribute (autosaveRemixAttribute, autosaveRemix.load() ? 1 : 0);

    // Written to a temporary sibling of its own, then moved over the old file.
    return replaceFileSafely (settingsFile, [&root] (juce::OutputStream& out)
    {
        root.writeTo (out, {});
        return true;
    });
}
