/*
 * Turns a table of rows into live components and keeps each one beside its row, whose kind later
 * tells which concrete class it has. The constructor builds in row order; addTo then gives the
 * components a parent, and place sizes only those that have one, so adding must come before
 * placing. A widget's position in this list is its number, which linking, lookup and the ordered
 * addTo all use.
 */
#include "PanelSheet.h"

#include "ComboBoxCustom.h"
#include "Indicator.h"
#include "LED.h"
#include "ParameterIndexOutOfRange.h"
#include "RGBIndicator.h"
#include "SliderContinuous.h"
#include "SliderDiscrete.h"
#include "SliderTextBox.h"
#include "SwitchCustom.h"
#include "SwitchDiscrete.h"
#include "TextButtonCustom.h"

#include <stdexcept>

namespace
{
juce::RangedAudioParameter& parameterAt (const PanelSheet::ParameterList& params, int control)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. A null entry
    // counts as missing too: with 3 parameters, control -1, control 3 and a null at 1 all throw.
    if (control < 0 || (size_t) control >= params.size() || params[(size_t) control] == nullptr)
        throw ParameterIndexOutOfRange (control, params.size());
    return *params[(size_t) control];
}

juce::String idAt (const PanelSheet::ParameterList& params, int control)
{
    return parameterAt (params, control).getParameterID();
}
}

PanelSheet::PanelSheet (juce::AudioProcessorValueTreeState& store, const ParameterList& params,
                        const std::vector<PanelSheetRow>& rows)
{
    widgets.reserve (rows.size());
    try
    {
        for (const auto& row : rows)
            widgets.push_back ({ row, classNameOf (row.kind), build (store, params, row) });
    }
    catch (...)
    {
        // No destructor runs for an object whose constructor throws, so the widgets built so far
        // are taken down here, last to first, before the failure goes on unchanged.
        while (! widgets.empty())
            widgets.pop_back();
        throw;
    }
}

PanelSheet::~PanelSheet()
{
    // std::vector does not promise the order in which it destroys its elements; popping from the
    // back does. Of three widgets, 2 goes first, then 1, then 0.
    while (! widgets.empty())
        widgets.pop_back();
}

// Kinds that call idAt need a valid control index and throw without one; only indicator, led and
// rgbIndicator rows may carry -1.
std::unique_ptr<juce::Component> PanelSheet::build (juce::AudioProcessorValueTreeState& store,
                                                    const ParameterList& params, const PanelSheetRow& row)
{
    using K = PanelSheetRow::Kind;
    switch (row.kind)
    {
        case K::sliderContinuous:
            return std::make_unique<SliderContinuous> (store, idAt (params, row.control), row.picture, row.frames);
        case K::sliderDiscrete:
            return std::make_unique<SliderDiscrete> (store, idAt (params, row.control), row.picture, row.frames);
        case K::switchDiscrete:
            return std::make_unique<SwitchDiscrete> (store, idAt (params, row.control), row.picture, row.frames);
        case K::switchCustom:
            return std::make_unique<SwitchCustom> (store, idAt (params, row.control), row.picture);
        case K::textButton:
            return std::make_unique<TextButtonCustom> (store, idAt (params, row.control));
        case K::comboBox:
            return std::make_unique<ComboBoxCustom> (store, idAt (params, row.control));
        case K::indicator:
            // The binding is optional here: -1 passes a null parameter, but an index of 0 or more
            // must exist in the list or the build stops.
            return std::make_unique<Indicator> (row.meter, row.picture, row.frames,
                                                row.control >= 0 ? &parameterAt (params, row.control) : nullptr);
        case K::led:
            return std::make_unique<LED> (row.picture);
        case K::rgbIndicator:
            return std::make_unique<RGBIndicator> (row.meter, row.width, row.height);
        case K::sliderTextBox:
            return std::make_unique<SliderTextBox> (store, idAt (params, row.control));
    }
    // Reached only when kind holds a value outside the enum. The plain component keeps the
    // widget's pointer non-null for the methods that dereference it.
    jassertfalse;
    return std::make_unique<juce::Component>();
}

void PanelSheet::addTo (juce::Component& panel)
{
    for (auto& w : widgets)
    {
        w.component->setVisible (w.row.visible);
        // addChildComponent leaves the visible flag as just set, where addAndMakeVisible would
        // show hidden rows as well. Later children lie in front of earlier ones, so the order of
        // adding is also the stacking order.
        panel.addChildComponent (*w.component);
    }
}

void PanelSheet::addTo (juce::Component& panel, const std::vector<int>& order)
{
    for (int i : order)
    {
        // A number beyond the list throws std::out_of_range, and so does a negative one, which the
        // cast makes huge. A widget that the order leaves out gets no parent here.
        auto& w = widgets.at ((size_t) i);
        w.component->setVisible (w.row.visible);
        panel.addChildComponent (*w.component);
    }
}

// The static_casts below rest on build having made the class that belongs to row.kind, so a change
// of class there must be matched here.
juce::Rectangle<int> PanelSheet::boundsOf (const Widget& w) const
{
    using K = PanelSheetRow::Kind;
    const auto& row = w.row;
    auto* c = w.component.get();
    switch (row.kind)
    {
        case K::sliderContinuous:
        case K::sliderDiscrete:
        case K::switchDiscrete:
        {
            auto& s = static_cast<SliderCustom&> (*c);
            return { row.x, row.y, s.getFrameWidth(), s.getFrameHeight() };
        }
        case K::switchCustom:
        {
            auto& s = static_cast<SwitchCustom&> (*c);
            const auto& off = s.getOffImage();
            // Without a valid image the size is 0 by 0; the row's own width and height are not
            // used instead.
            return { row.x, row.y, off.isValid() ? off.getWidth() : 0, off.isValid() ? off.getHeight() : 0 };
        }
        case K::indicator:
        {
            auto& ind = static_cast<Indicator&> (*c);
            return { row.x, row.y, ind.getFrameWidth(), ind.getFrameHeight() };
        }
        case K::led:
        {
            auto& led = static_cast<LED&> (*c);
            return { row.x, row.y, led.getImageWidth(), led.getImageHeight() };
        }
        case K::textButton:
        case K::comboBox:
        case K::rgbIndicator:
        case K::sliderTextBox:
            break;
    }
    return { row.x, row.y, row.width, row.height };
}

void PanelSheet::place()
{
    // A widget a panel keeps but never adds (a setting without a face of its
    // own) is never placed either.
    for (auto& w : widgets)
        if (w.component->getParentComponent() != nullptr)
            w.component->setBounds (boundsOf (w));
}

void PanelSheet::appendLinks (const std::vector<PanelLinkRow>& rows, std::vector<SliderLink>& sliderLinks,
                              std::vector<ButtonLink>& buttonLinks) const
{
    for (const auto& link : rows)
    {
        const int l = widgetForControl (link.left), r = widgetForControl (link.right);
        // Pairs before the failing one have already been appended to the caller's lists when this
        // throws.
        if (l < 0 || r < 0)
            throw std::logic_error ("panel sheet: a link names a control the sheet does not build");
        auto& left = component ((size_t) l);
        auto& right = component ((size_t) r);
        // Casting to a reference throws std::bad_cast when a widget is not of the linked type,
        // where a pointer cast would put a null into the link. The sheet still owns both widgets.
        if (link.kind == PanelLinkRow::slider)
            sliderLinks.push_back ({ &dynamic_cast<juce::Slider&> (left), &dynamic_cast<juce::Slider&> (right), 0.0f });
        else
            buttonLinks.push_back ({ &dynamic_cast<juce::Button&> (left), &dynamic_cast<juce::Button&> (right), false });
    }
}

void PanelSheet::showReadings (const std::function<float (int)>& levelAt) const
{
    for (const auto& w : widgets)
    {
        // Tested before the call, so levelAt never gets a negative index. An rgbIndicator row is
        // passed over even when it has a meter.
        if (w.row.kind != PanelSheetRow::indicator || w.row.meter < 0)
            continue;
        static_cast<Indicator&> (*w.component).setLevel (levelAt (w.row.meter));
    }
}

int PanelSheet::widgetForControl (int control) const
{
    // Indicators are skipped because one may show the same control that another widget operates,
    // and links need the latter. With an indicator for control 4 at 0 and a slider for it at 1,
    // the result is 1.
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i].row.control == control && widgets[i].row.kind != PanelSheetRow::indicator)
            return (int) i;
    return -1;
}

// Must name the class that build makes for the same kind. The results are string literals, so
// Widget can keep the bare pointer.
const char* PanelSheet::classNameOf (PanelSheetRow::Kind kind)
{
    using K = PanelSheetRow::Kind;
    switch (kind)
    {
        case K::sliderContinuous: return "SliderContinuous";
        case K::sliderDiscrete: return "SliderDiscrete";
        case K::switchDiscrete: return "SwitchDiscrete";
        case K::switchCustom: return "SwitchCustom";
        case K::textButton: return "TextButtonCustom";
        case K::comboBox: return "ComboBoxCustom";
        case K::indicator: return "Indicator";
        case K::led: return "LED";
        case K::rgbIndicator: return "RGBIndicator";
        case K::sliderTextBox: return "SliderTextBox";
    }
    return "Component";
}
