#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace rkw
{
// XML documents from outside (the data folders' files, a host's saved
// state), handed to JUCE's parser only when it can read them safely: it, the
// element tree's destruction and its writing recurse once per level, so a
// damaged or hostile file nested some thousands deep overflows the stack;
// and a processing instruction followed by text inside an element sends the
// parser into an endless loop, as does an unknown entity, which the parser
// reads up to the next ';' across any markup. A '<' inside an attribute
// value, which no writer leaves unescaped, is refused too, so that no quote
// read otherwise by the parser can hide nesting from the count. Such a
// document reads as unreadable.
class BoundedXml
{
public:
    static constexpr int maxDepth = 256;

    enum class Problem { none, tooDeep, instructionInsideElement, unknownEntity, markupInValue };

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // Counts element nesting the way the parser nests elements (comments,
    // CDATA, declarations and quoted attribute values skipped), and checks
    // every entity in text and in quoted values.
    static Problem findProblem (const juce::String& text);
};
}
