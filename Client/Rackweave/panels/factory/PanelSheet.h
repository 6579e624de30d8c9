#pragma once

#include "ButtonLink.h"
#include "PanelLinkRow.h"
#include "PanelSheetRow.h"
#include "SliderLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// The widgets of one panel, built from the panel's sheet. Controls are bound
// through the parameter store to the parameter at their control index; an
// index beyond the list stops the build with ParameterIndexOutOfRange, and
// the widgets already built are destroyed again. Widgets are destroyed in the
// reverse order of their creation.
class PanelSheet
{
public:
    using ParameterList = std::vector<juce::RangedAudioParameter*>;

    struct Widget
    {
        PanelSheetRow row;
        const char* className;
        std::unique_ptr<juce::Component> component;
    };

    PanelSheet (juce::AudioProcessorValueTreeState& store, const ParameterList& params,
                const std::vector<PanelSheetRow>& rows);
    ~PanelSheet();

    // Makes each widget visible as its row says and adds it to the panel, in
    // creation order, or in the given order of widget numbers.
    void addTo (juce::Component& panel);
    void addTo (juce::Component& panel, const std::vector<int>& order);

    // Sets the bounds of every widget that has been added: its row's position
    // in its parent, and the size of its picture's frame (two-state pictures:
    // width and half the height), or the row's size for kinds that have no
    // picture size.
    void place();

    size_t size() const { return widgets.size(); }
    const Widget& widget (size_t i) const { return widgets[i]; }
    juce::Component& component (size_t i) const { return *widgets[i].component; }

    template <typename T>
    T& get (size_t i) const
    {
        return dynamic_cast<T&> (*widgets[i].component);
    }

    // Appends the pairs, in order, as slider links (offset 0) and button links
    // (not inverted) between the widgets they name.
    void appendLinks (const std::vector<PanelLinkRow>& rows, std::vector<SliderLink>& sliderLinks,
                      std::vector<ButtonLink>& buttonLinks) const;

    // Sets every indicator that has a meter index from levelAt (its reading
    // as a level); each repaints only when its frame changes.
    void showReadings (const std::function<float (int meterIndex)>& levelAt) const;

    // The widget number of a control index, or -1.
    int widgetForControl (int control) const;

    // The class name of the widget that a row of this kind builds.
    static const char* classNameOf (PanelSheetRow::Kind kind);

private:
    std::unique_ptr<juce::Component> build (juce::AudioProcessorValueTreeState& store, const ParameterList& params,
                                            const PanelSheetRow& row);
    juce::Rectangle<int> boundsOf (const Widget& w) const;

    std::vector<Widget> widgets;

    JUCE_DECLARE_NON_COPYABLE (PanelSheet)
};
