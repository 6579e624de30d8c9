#include "PanelInspector.h"

#include "MainProcessor.h"
#include "PanelFactory.h"
#include "PanelImages.h"
#include "PanelSheet.h"
#include "SliderCustom.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace
{
// The highest instance number a rack offers of one model.
constexpr int maxInstances = 8;

juce::var widgetEntry (const juce::String& className, int index, const juce::Component& c, const juce::String& image,
                       int frames, int z)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("class", className);
    o->setProperty ("name", c.getName());
    o->setProperty ("index", index);
    o->setProperty ("x", c.getX());
    o->setProperty ("y", c.getY());
    o->setProperty ("width", c.getWidth());
    o->setProperty ("height", c.getHeight());
    o->setProperty ("image", image);
    o->setProperty ("frames", frames);
    o->setProperty ("visible", c.isVisible());
    o->setProperty ("z", z);
    return juce::var (o);
}

// The place among its parent's children (the panel's, or a page's of a
// panel with pages); -1 for a widget that was never added.
int zInParent (const juce::Component& c)
{
    const auto* parent = c.getParentComponent();
    return parent != nullptr ? parent->getIndexOfChildComponent (&c) : -1;
}
}

PanelInspector::PanelInspector() : processor (std::make_unique<MainProcessor>())
{
}

PanelInspector::~PanelInspector() = default;

rkw::Session& PanelInspector::session()
{
    return processor->getSession();
}

std::shared_ptr<rkw::Equip> PanelInspector::makeUnit (const juce::String& code, int number, int equipId)
{
    ClientAudio::equip_info info;
    info.set_equip_id (equipId);
    info.set_model (code.toStdString());
    info.set_short_name ((code + "_" + juce::String (number)).toStdString());
    info.set_long_name (code.toStdString());
    return std::make_shared<rkw::Equip> (info, false);
}

std::unique_ptr<EquipComp> PanelInspector::build (const juce::String& code)
{
    int number = 1;
    for (int n = 1; n <= maxInstances; ++n)
        if (! session().instanceParams (code + "_" + juce::String (n)).empty())
        {
            number = n;
            break;
        }
    auto panel = PanelFactory::create (session(), makeUnit (code, number));
    if (panel != nullptr)
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
    return panel;
}

juce::String PanelInspector::classNameOf (const juce::Component& c)
{
    int status = 0;
    const char* mangled = typeid (c).name();
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    juce::String name = status == 0 && demangled != nullptr ? juce::String (demangled) : juce::String (mangled);
    std::free (demangled);
    return name.fromLastOccurrenceOf ("::", false, false);
}

juce::StringArray PanelInspector::list()
{
    juce::StringArray lines;
    const auto& codes = PanelFactory::modelCodes();
    for (size_t i = 0; i < codes.size(); ++i)
    {
        auto panel = build (codes[i]);
        lines.add (juce::String ((int) i + 1) + " " + codes[i] + " " + (panel != nullptr ? classNameOf (*panel) : "-"));
    }
    return lines;
}

juce::var PanelInspector::describe (const juce::String& code, EquipComp& panel)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("code", code);
    o->setProperty ("class", classNameOf (panel));

    juce::Array<juce::var> children;
    juce::Array<const juce::Component*> described;
    if (const auto* sheet = panel.getSheet())
    {
        for (size_t i = 0; i < sheet->size(); ++i)
        {
            const auto& w = sheet->widget (i);
            const bool filmStrip = w.row.frames > 0;
            children.add (widgetEntry (w.className, w.row.kind == PanelSheetRow::indicator ? -1 : w.row.control,
                                       *w.component, w.row.picture, filmStrip ? w.row.frames : 0,
                                       zInParent (*w.component)));
            described.add (w.component.get());
        }
    }
    // Widgets a panel made outside its sheet follow in child order.
    for (int z = 0; z < panel.getNumChildComponents(); ++z)
    {
        auto* c = panel.getChildComponent (z);
        if (! described.contains (c))
            children.add (widgetEntry (classNameOf (*c), -1, *c, "", 0, z));
    }
    // A panel's pages bind widgets of their own: list them after the panel's
    // children, with the page's name, in each page's child order.
    const auto& params = panel.getParams();
    for (int z = 0; z < panel.getNumChildComponents(); ++z)
        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (panel.getChildComponent (z)))
            for (int t = 0; t < tabs->getNumTabs(); ++t)
                if (auto* page = tabs->getTabContentComponent (t))
                    for (int pz = 0; pz < page->getNumChildComponents(); ++pz)
                    {
                        auto* c = page->getChildComponent (pz);
                        int index = -1;
                        for (size_t i = 0; i < params.size(); ++i)
                            if (params[i] != nullptr && c->getComponentID().isNotEmpty()
                                && params[i]->getParameterID() == c->getComponentID())
                                index = (int) i;
                        const auto* knob = dynamic_cast<const SliderCustom*> (c);
                        auto entry = widgetEntry (classNameOf (*c), index, *c, "", knob != nullptr ? knob->getNumFrames() : 0, pz);
                        entry.getDynamicObject()->setProperty ("page", tabs->getTabNames()[t]);
                        children.add (entry);
                    }
    o->setProperty ("background", panel.getBackgroundPath());
    o->setProperty ("width", panel.getPanelWidth());
    o->setProperty ("height", panel.getPanelHeight());
    o->setProperty ("children", children);
    return juce::var (o);
}

juce::Image PanelInspector::render (EquipComp& panel)
{
    const int w = juce::jmax (1, panel.getWidth());
    const int h = juce::jmax (1, panel.getHeight());
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, true);
    return image;
}
