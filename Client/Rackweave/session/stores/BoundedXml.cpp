#include "BoundedXml.h"

#include <cstdint>
#include <cstring>

namespace rkw
{
namespace
{
// Moves p past the next occurrence of the ASCII text end (or to the end).
void skipPast (juce::CharPointer_UTF8& p, const char* end)
{
    for (; ! p.isEmpty(); ++p)
    {
        auto q = p;
        const char* e = end;
        while (*e != 0 && ! q.isEmpty() && *q == juce::juce_wchar (*e))
            ++q, ++e;
        if (*e == 0)
        {
            p = q;
            return;
        }
    }
}

bool startsWith (juce::CharPointer_UTF8 p, const char* text)
{
    for (; *text != 0; ++text, ++p)
        if (p.isEmpty() || *p != juce::juce_wchar (*text))
            return false;
    return true;
}

bool isScalarValue (std::int64_t code)
{
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Whether p (at an '&') starts an entity the parser reads in place: one of
// the five named ones, or a character reference to a Unicode scalar value.
// The parser takes any other name up to the next ';' wherever that is,
// markup included; and a reference beyond Unicode would become a string
// that is not UTF-8.
bool isReadableEntity (juce::CharPointer_UTF8 p)
{
    ++p;
    for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), int (std::strlen (name))) == 0)
            return true;
    if (*p != '#')
        return false;
    ++p;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    std::int64_t code = 0;
    int digits = 0;
    for (; ! p.isEmpty() && *p != ';'; ++p)
    {
        const int value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                              : (juce::CharacterFunctions::isDigit (*p) ? int (*p - '0') : -1);
        if (value < 0 || ++digits > (hex ? 8 : 12))
            return false;
        code = code * (hex ? 16 : 10) + value;
    }
    return ! p.isEmpty() && digits > 0 && isScalarValue (code);
}
}

BoundedXml::Problem BoundedXml::findProblem (const juce::String& text)
{
    int depth = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            if (*p == '&' && ! isReadableEntity (p))
                return Problem::unknownEntity;
            ++p;
            continue;
        }
        if (startsWith (p, "<!--"))
            skipPast (p, "-->");
        else if (startsWith (p, "<![CDATA["))
            skipPast (p, "]]>");
        else if (startsWith (p, "<?"))
        {
            if (depth > 0)
                return Problem::instructionInsideElement;
            skipPast (p, "?>");
        }
        else if (startsWith (p, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            skipPast (p, ">");
        }
        else if (startsWith (p, "<!"))
            skipPast (p, ">");
        else
        {
            // A start tag: to its '>', past quoted values; "/>" closes it at
            // once. A bare '<' in it is counted as the next element's start,
            // so that a malformed tag never hides nesting from the count.
            ++p;
            juce::juce_wchar quote = 0, last = 0;
            for (; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (c == '<' && quote == 0 && startsWith (p, "<?"))
                    return Problem::instructionInsideElement;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                    else if (c == '&' && ! isReadableEntity (p))
                        return Problem::unknownEntity;
                    // Never in well-formed XML (writers escape it), and a
                    // quote the parser reads otherwise than this count (one
                    // after a name without '=') would hide elements from it.
                    else if (c == '<')
                        return Problem::markupInValue;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>' || c == '<')
                    break;
                last = c;
            }
            if (! p.isEmpty() && *p == '>')
                ++p;
            if (depth + 1 > maxDepth)
                return Problem::tooDeep;
            if (last != '/')
                ++depth;
        }
    }
    return Problem::none;
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text)
{
    switch (findProblem (text))
    {
        case Problem::tooDeep:
            juce::Logger::writeToLog (" ERROR, XML nested deeper than " + juce::String (maxDepth) + " levels, not read");
            return {};
        case Problem::instructionInsideElement:
            juce::Logger::writeToLog (" ERROR, XML with a processing instruction inside an element, not read");
            return {};
        case Problem::markupInValue:
            juce::Logger::writeToLog (" ERROR, XML with a '<' inside an attribute value, not read");
            return {};
        case Problem::unknownEntity:
            juce::Logger::writeToLog (" ERROR, XML with an unknown entity or a bare '&', not read");
            return {};
        case Problem::none:
            break;
    }
    return juce::XmlDocument::parse (text);
}
}
