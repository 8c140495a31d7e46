#pragma once

#include "tqkReader.h"
#include "tqkWriter.h"
#include "TqkSampleDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace tqktest
{

using Bytes = std::vector<uint8_t>;

/** Parses "74 71 | 73 74" style hex text (bars and blanks are ignored). */
inline Bytes hex (const std::string& text)
{
    Bytes out;
    std::string digits;

    for (char c : text)
        if (std::isxdigit ((unsigned char) c))
            digits += c;

    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back ((uint8_t) std::stoi (digits.substr (i, 2), nullptr, 16));

    return out;
}

inline std::string toHex (const Bytes& b)
{
    std::ostringstream s;
    for (size_t i = 0; i < b.size(); ++i)
        s << (i ? " " : "") << std::hex << std::uppercase << (b[i] < 16 ? "0" : "") << (int) b[i];
    return s.str();
}

inline Bytes toBytes (const juce::MemoryOutputStream& out)
{
    auto* p = static_cast<const uint8_t*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}

inline Bytes toBytes (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}

/** A document written by the given function into a fresh root writer. */
inline Bytes writeDocument (const std::function<void (tqk::Writer&)>& body)
{
    juce::MemoryOutputStream out;
    {
        tqk::Writer root (out);
        body (root);
        EXPECT_TRUE (root.finish());
    }
    return toBytes (out);
}

/** The root payload of a document (everything after the 18-byte head). */
inline Bytes payloadOf (const Bytes& doc)
{
    return Bytes (doc.begin() + 18, doc.end());
}

/** A document built by hand around the given root payload. */
inline Bytes documentWithPayload (const Bytes& payload, uint32_t rootId = 0)
{
    Bytes d { 't', 'q', 's', 't' };
    uint8_t head[13];
    tqk::SerializationV2Detail::storeLE32 (head, rootId);
    head[4] = 0;
    tqk::SerializationV2Detail::storeLE64 (head + 5, payload.size());
    d.insert (d.end(), head, head + 13);
    d.push_back (tqk::SerializationV2Detail::computeCheckByte (head));
    d.insert (d.end(), payload.begin(), payload.end());
    return d;
}

/** One element's bytes: id, kind, and the rest of its header and payload as given. */
inline Bytes element (uint32_t id, uint8_t kind, const Bytes& rest)
{
    Bytes e (4);
    tqk::SerializationV2Detail::storeLE32 (e.data(), id);
    e.push_back (kind);
    e.insert (e.end(), rest.begin(), rest.end());
    return e;
}

inline Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

/** A reader over bytes kept alive by the holder. */
struct DocumentReader
{
    explicit DocumentReader (const Bytes& b, tqk::Reader::Caching c = tqk::Reader::Caching::cached)
        : bytes (b), in (bytes.data(), bytes.size(), false), reader (in, c) {}

    Bytes bytes;
    juce::MemoryInputStream in;
    tqk::Reader reader;
};

} // namespace tqktest
