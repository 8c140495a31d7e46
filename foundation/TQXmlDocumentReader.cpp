#include "TQXmlDocumentReader.h"

#include "TQDocumentFile.h"

#include <cstring>

namespace
{
    /** Walks a text the way juce::XmlDocument reads it, step for step, without building
        anything, and counts how deep the parser's descent goes: what it reads as a quoted
        value, a comment, a processing instruction or a CDATA section holds no markup for it,
        and so for this walk. An entity that the parser reads back as markup (an unknown name
        that starts with "<") nests where it stands, as there. The walk stops as soon as the
        depth passes the bound, so that its own descent stays as shallow as the bound, and
        also where the parser would read past the end of the text or go round for ever. */
    class NestingWalk
    {
    public:
        NestingWalk (juce::String::CharPointerType text, int maxDepthIn) : input (text), maxDepth (maxDepthIn) {}

        /** False once the parser would descend past the bound. */
        bool run()
        {
            if (input.isEmpty() || ! skipHeader())
                return true;   // the parser stops there, before any element

            // A document type could define entities that this walk does not expand.
            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                return false;

            readElement (0);
            return ! tooDeep && ! refused;
        }

    private:
        juce::String::CharPointerType input;
        const int maxDepth;
        bool outOfData = false, tooDeep = false;

        // Text that the parser would read past its end, or go round on for ever.
        bool refused = false;

        /** The parser's own test of a character of a name (its table below 160). */
        static bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

            if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
                return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        juce::String::CharPointerType endOfToken (juce::String::CharPointerType p) const noexcept
        {
            while (isIdentifierChar (*p))
                ++p;

            return p;
        }

        juce::juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        bool skipHeader()
        {
            skipWhiteSpace();

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                if (headerEnd.isEmpty())
                    return false;

                input = headerEnd + 2;
                skipWhiteSpace();
            }

            return true;
        }

        void skipWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    return;
                }

                if (*input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                    if (close < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += close + 3;
                    continue;
                }

                if (*input == '<' && input[1] == '?')
                {
                    input += 2;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("?>"));

                    if (close < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += close + 2;
                    continue;
                }

                return;
            }
        }

        void skipQuotedString()
        {
            const auto quote = readNextChar();

            while (! outOfData)
            {
                const auto c = readNextChar();

                if (c == quote)
                    return;

                --input;

                if (c == '&')
                {
                    skipEntity();
                    continue;
                }

                for (;;)
                {
                    const auto character = *input;

                    if (character == quote)
                    {
                        ++input;
                        return;
                    }

                    if (character == '&')
                        break;

                    if (character == 0)
                    {
                        outOfData = true;
                        break;
                    }

                    ++input;
                }
            }
        }

        /** Steps over an entity as the parser reads it; the text of an unknown named one,
            which the parser returns as it stands, or nothing. */
        juce::String skipEntity()
        {
            ++input;

            for (auto* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (known);

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
                {
                    input += length;
                    return {};
                }
            }

            if (*input == '#')
            {
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        if (input[0] == 0)
                        {
                            // The parser would step over the end of the text here.
                            refused = outOfData = true;
                            return {};
                        }

                        if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                            break;

                        ++input;
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto c = input[0];

                        if (c == 0)
                            return {};

                        if (c == ';' || ++numChars > 12)
                            break;

                        ++input;
                    }

                    ++input;
                }

                return {};
            }

            const auto nameStart = input;
            const auto semicolon = input.indexOf ((juce::juce_wchar) ';');

            if (semicolon < 0)
            {
                outOfData = true;
                return {};
            }

            input += semicolon + 1;
            return juce::String (nameStart, (size_t) semicolon);
        }

        /** One element, as readNextElement reads it, at the given depth of enclosing elements;
            false where the parser would return no element. */
        bool readElement (int depth)
        {
            skipWhiteSpace();

            if (outOfData || tooDeep || refused)
                return false;

            if (*input != '<')
                return false;

            ++input;
            auto end = endOfToken (input);

            if (end == input)
            {
                skipWhiteSpace();
                end = endOfToken (input);

                if (end == input)
                    return false;
            }

            input = end;

            for (;;)
            {
                skipWhiteSpace();
                const auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    return true;
                }

                if (c == '>')
                {
                    ++input;

                    if (depth + 1 > maxDepth)
                        tooDeep = true;
                    else
                        readChildren (depth + 1);

                    return true;
                }

                if (isIdentifierChar (c))
                {
                    const auto attributeEnd = endOfToken (input);

                    if (attributeEnd != input)
                    {
                        input = attributeEnd;
                        skipWhiteSpace();

                        if (readNextChar() != '=')
                            return true;

                        skipWhiteSpace();

                        if (*input == '"' || *input == '\'')
                        {
                            skipQuotedString();
                            continue;
                        }
                    }
                }

                return true;
            }
        }

        /** The content of an open element at that depth, as readChildElements reads it. */
        void readChildren (int depth)
        {
            for (;;)
            {
                if (tooDeep)
                    return;

                const auto beforeWhiteSpace = input;
                skipWhiteSpace();

                if (outOfData || refused)
                    return;

                if (*input == '<')
                {
                    if (input[1] == '/')
                    {
                        const auto close = input.indexOf ((juce::juce_wchar) '>');

                        if (close >= 0)
                            input += close + 1;

                        return;
                    }

                    if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                    {
                        input += 9;

                        for (;;)
                        {
                            if (*input == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            if (*input == ']' && input[1] == ']' && input[2] == '>')
                            {
                                input += 3;
                                break;
                            }

                            ++input;
                        }
                    }
                    else if (! readElement (depth))
                    {
                        return;
                    }

                    continue;
                }

                input = beforeWhiteSpace;

                if (! readText (depth))
                    return;

                // Text that ends where it began (a processing instruction before it): the
                // parser would come back here for ever.
                if (input == beforeWhiteSpace)
                {
                    refused = true;
                    return;
                }
            }
        }

        /** A run of text up to the next markup; false where the parser ends the element's
            content there. */
        bool readText (int depth)
        {
            for (;;)
            {
                const auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (close < 0)
                        {
                            outOfData = true;
                            return false;
                        }

                        input += close + 3;
                        continue;
                    }

                    return true;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return false;
                }

                if (c == '&')
                {
                    const auto entity = skipEntity();

                    if (entity.startsWithChar ('<') && entity[1] != 0)
                    {
                        // Read back as elements inside this one, as the parser does.
                        const auto resumeAt = input;
                        const auto wasOutOfData = outOfData;
                        input = entity.getCharPointer();
                        outOfData = false;

                        while (readElement (depth))
                        {
                        }

                        input = resumeAt;
                        outOfData = wasOutOfData;

                        if (tooDeep || refused)
                            return false;
                    }

                    continue;
                }

                while (*input != '<' && *input != '&')
                {
                    if (*input == 0)
                    {
                        outOfData = true;
                        return false;
                    }

                    ++input;
                }
            }
        }
    };
}

bool TQXmlDocumentReader::nestsWithin (const juce::String& text, int maxDepth)
{
    return NestingWalk (text.getCharPointer(), maxDepth).run();
}

std::unique_ptr<juce::XmlElement> TQXmlDocumentReader::parse (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxDocumentBytes)
        return nullptr;

    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    if (! nestsWithin (text, maxNestingDepth))
        return nullptr;

    juce::XmlDocument document (text);
    document.setEmptyTextElementsIgnored (true);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> TQXmlDocumentReader::parseFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! readWholeDocumentFile (file, data, maxDocumentBytes))
        return nullptr;

    return parse (data.toString());
}
