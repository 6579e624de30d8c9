#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw::test
{
// Records every area that a component, or anything shown inside it, asks
// to have repainted, as the window would paint it: it stands in as the
// component's cached image, which the framework tells of each repaint
// request that reaches the component. For a visible component without a
// parent (the framework then paints it as it always does); the component
// owns the log. Message thread only.
class RepaintLog : public juce::CachedComponentImage
{
public:
    static RepaintLog& attachTo (juce::Component& component)
    {
        auto* log = new RepaintLog (component);
        component.setCachedComponentImage (log);
        // Taking the image on repaints the whole component.
        log->clear();
        return *log;
    }

    juce::RectangleList<int> areas;

    void clear() { areas.clear(); }
    // The areas as text, for a failure message.
    juce::String describe() const
    {
        juce::StringArray rows;
        for (const auto& r : areas)
            rows.add (r.toString());
        return rows.joinIntoString ("; ");
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintLog (juce::Component& c) : owner (c) {}
    juce::Component& owner;
};
}
