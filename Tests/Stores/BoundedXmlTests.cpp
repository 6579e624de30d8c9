#include "BoundedXml.h"

#include <gtest/gtest.h>

using rkw::BoundedXml;
using Problem = BoundedXml::Problem;

TEST (BoundedXml, ProblemsAreFoundTheWayTheParserNests)
{
    auto nested = [] (int depth, const char* inner = "") {
        return juce::String::repeatedString ("<a>", depth) + inner + juce::String::repeatedString ("</a>", depth);
    };
    struct Row
    {
        juce::String text;
        Problem problem;
    };
    const Row rows[] = {
        { "", Problem::none },
        { "<?xml version='1.0'?><!DOCTYPE a><a><b/></a>", Problem::none },
        { nested (BoundedXml::maxDepth), Problem::none },
        { nested (BoundedXml::maxDepth - 1, "<b/>"), Problem::none },
        { nested (BoundedXml::maxDepth, "<b/>"), Problem::tooDeep },
        { nested (BoundedXml::maxDepth + 1), Problem::tooDeep },
        { juce::String::repeatedString ("<a/>", 1000), Problem::none },
        { juce::String::repeatedString ("<a>", BoundedXml::maxDepth + 1), Problem::tooDeep },   // never closed
        { "<a><![CDATA[" + juce::String::repeatedString ("<a>", BoundedXml::maxDepth + 1) + "]]></a>", Problem::none },
        { "<a><!-- <b><?x?> -->text</a>", Problem::none },
        { "<a y=\"b>\"></a>", Problem::none },
        { "<a y=\"<b>\"></a>", Problem::markupInValue },
        // A quote after a name without '=': the parser reads no value there,
        // so the count may not treat what follows as one.
        { "<P n\"><Q i=\"0\"/>" + nested (BoundedXml::maxDepth + 1), Problem::markupInValue },
        { "<R><?x?>a</R>", Problem::instructionInsideElement },
        { "<R>M<E\x16tn<?P>M<?>", Problem::instructionInsideElement },   // inside a malformed tag
        { "<a x='<?'/>", Problem::markupInValue },
        { juce::String::repeatedString ("<a \x01", BoundedXml::maxDepth + 1), Problem::tooDeep },
        { "<R/><?x?>", Problem::none },
        // Entities: the five named ones in any case and references to
        // characters read in place; anything else swallows up to a ';'.
        { "<a v=\"&amp;&QUOT;&apos;&lt;&gt;&#13;&#x10FFFF;\">&Amp;&#9;&#xA;</a>", Problem::none },
        { "<a>&nbsp;</a>", Problem::unknownEntity },
        { "<a>fish & chips</a>", Problem::unknownEntity },
        { "<a v='&x'/>", Problem::unknownEntity },
        { "<a>&#;</a>", Problem::unknownEntity },
        { "<a>&#x110000;</a>", Problem::unknownEntity },
        { "<a>&#xD800;</a>", Problem::unknownEntity },
        { "<a>&#0;</a>", Problem::unknownEntity },
        { "<a>&#1234567890123;</a>", Problem::unknownEntity },
        { "<a>&#12</a>", Problem::unknownEntity },
        { "<a><!-- & --><![CDATA[ & ]]></a>", Problem::none },
        { "<a>&E\x01</a>M<a>;<?x?></a>", Problem::unknownEntity },
    };
    for (const auto& row : rows)
        EXPECT_EQ (BoundedXml::findProblem (row.text), row.problem) << row.text.substring (0, 60);
}

TEST (BoundedXml, OnlySafeDocumentsAreParsed)
{
    EXPECT_NE (BoundedXml::parse ("<a><b/></a>"), nullptr);
    // Each of these overflows the parser's stack or never returns from it.
    EXPECT_EQ (BoundedXml::parse (juce::String::repeatedString ("<a>", 1000000)), nullptr);
    EXPECT_EQ (BoundedXml::parse ("<R><?" "?>a"), nullptr);
    EXPECT_EQ (BoundedXml::parse ("<R>&E</R>M<R>;<?x?>a</R>"), nullptr);
}

