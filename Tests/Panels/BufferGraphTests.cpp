/*
 * These tests check how the buffer graph stores values, turns them into a path and paints itself.
 * Values go in through addValue(), and the results are read back as history, as path points or as
 * pixels of a rendered image. Expected positions follow from the plot area, which in turn depends
 * on the component's size and on whether there is a title.
 */
#include "BufferGraph.h"
#include "ChainRig.h"
#include "MyLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The points of a path's line segments, in order.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}
}

//==============================================================================
// Buffer graph

TEST (BufferGraphTest, KeepsTheNewest130ValuesOneColumnEachNewestAtTheRight)
{
    BufferGraph graph ("Uplink", juce::Font (10.0f));
    graph.setSize (150, 58);
    // A margin of 5 on each side and a title row of 18 leave 140 by 30.
    EXPECT_EQ (graph.getPlotArea(), juce::Rectangle<int> (5, 23, 140, 30));
    for (int i = 0; i < 200; ++i)
        graph.addValue ((float) (i % 3) / 2.0f);
    const auto history = graph.getHistory();
    ASSERT_EQ (history.size(), 130u);
    // Of the values 0 to 199 the last 130 remain, so the oldest one kept is number 70.
    EXPECT_FLOAT_EQ (history.front(), (float) (70 % 3) / 2.0f);
    EXPECT_FLOAT_EQ (history.back(), (float) (199 % 3) / 2.0f);

    const auto points = pointsOf (graph.getPlotPath());
    ASSERT_EQ (points.size(), 1u + 130u + 1u) << "start, one point per value, back to the bottom";
    // The path starts at the bottom right corner: 5 + 140 = 145 and 23 + 30 = 53.
    EXPECT_EQ (points.front(), juce::Point<float> (145.0f, 53.0f));
    EXPECT_EQ (points[1].x, 145.0f);
    // Columns go left by one pixel per value, so the oldest is at 145 - 129 = 16.
    EXPECT_EQ (points[130].x, 16.0f) << "the oldest value's column";
    EXPECT_EQ (points.back(), juce::Point<float> (16.0f, 53.0f));
}

TEST (BufferGraphTest, FullReachesTheTopEmptyTheBottomAndHalfTheMiddleRow)
{
    struct Case
    {
        float value;
        float y;
    };
    BufferGraph graph ({}, juce::Font (10.0f));
    graph.setSize (150, 41);
    ASSERT_EQ (graph.getPlotArea(), juce::Rectangle<int> (5, 5, 140, 31)) << "no title row";
    // The plot is 31 high, from 5 to 36. Half would fall at 20.5, and the odd height shows that it
    // lands on the whole row 21.
    for (const auto c : { Case { 1.0f, 5.0f }, Case { 0.0f, 36.0f }, Case { 0.5f, 21.0f } })
    {
        graph.clearHistory();
        graph.addValue (c.value);
        EXPECT_EQ (pointsOf (graph.getPlotPath())[1].y, c.y) << c.value;
    }
    graph.clearHistory();
    EXPECT_TRUE (graph.getHistory().empty());
    EXPECT_TRUE (graph.getPlotPath().isEmpty());
}

TEST (BufferGraphTest, UnderflowIsMarkedUntilAClickAndADisabledGraphShowsNotUsed)
{
    MyLookAndFeel lookAndFeel;
    // Declared after the look and feel and before the graph, so the graph is destroyed first and
    // the look and feel last.
    rkw::test::ScopedLookAndFeel installed (lookAndFeel);
    BufferGraph graph ("Downlink", juce::Font (10.0f));
    graph.setSize (150, 58);
    for (int i = 0; i < 130; ++i)
        graph.addValue (0.5f);
    const juce::Colour fill (0xFFA3491C), warning (0xFFFDC714);

    auto plain = rkw::test::render (graph);
    // With the history full at 0.5, the fill covers the lower half of the plot, from about row 38
    // to 53, so this point lies inside it.
    EXPECT_EQ (plain.getPixelAt (100, 50), fill);
    // Column 4 is just left of the plot area, which begins at 5, so it belongs to the frame.
    EXPECT_NE (plain.getPixelAt (4, 30), warning);

    graph.underflow = true;
    auto marked = rkw::test::render (graph);
    EXPECT_EQ (marked.getPixelAt (4, 30), warning) << "the frame turns yellow";
    rkw::test::savePicture (marked, "buffer-graph-underflow");

    graph.mouseDown (rkw::test::mouseEventFor (graph, {}));
    EXPECT_FALSE (graph.underflow);
    EXPECT_EQ (graph.getHistory().size(), 130u) << "the click keeps the history";

    graph.setEnabled (false);
    auto unused = rkw::test::render (graph);
    // The same point had the fill colour before, so black here means that the curve is no longer
    // painted.
    EXPECT_EQ (unused.getPixelAt (100, 50), juce::Colours::black) << "no history while unused";
    rkw::test::savePicture (unused, "buffer-graph-not-used");
}

