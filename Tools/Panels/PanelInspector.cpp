/*
 * Builds panels from the factory without a window and turns them into JSON or images. One
 * MainProcessor is made per inspector, and its session supplies both the instance table and the
 * session handed to the factory. A name is first resolved to a model code and an instance number,
 * then a unit record is made from the two and the panel built from it is given its size.
 * Describing and painting are static and work on whatever panel they are passed, so painting
 * relies on that size having been set.
 */
#include "PanelInspector.h"

#include "MainProcessor.h"
#include "PanelFactory.h"
#include "PanelImages.h"
#include "PanelSheet.h"
#include "SliderCustom.h"
#include "Indicator.h"
#include "MyLookAndFeel.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace
{
// Position and size are relative to the widget's own parent, so entries from a tab page count from
// the page's corner. "visible" is the widget's own flag and does not tell whether its parents are
// showing.
juce::var widgetEntry (const juce::String& className, int index, const juce::Component& c, const juce::String& image,
                       int frames, int z)
{
    // The object is reference counted: the var returned below takes it over, so there is nothing
    // to delete here.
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

// The picture and frame count a widget paints with: its own film strip, or
// the picture the look-and-feel that draws it uses. Empty and 0 when it
// paints with neither.
struct Picture
{
    juce::String path;
    int frames = 0;
};

// The film-strip types are tried first, so a SliderCustom returns its own picture and is not
// tested as a plain slider.
Picture pictureOf (const juce::Component& c)
{
    if (const auto* knob = dynamic_cast<const SliderCustom*> (&c))
        return { knob->getPicturePath(), knob->getNumFrames() };
    if (const auto* meter = dynamic_cast<const Indicator*> (&c))
        return { meter->getPicturePath(), meter->getNumFrames() };
    // Only a linear slider drawn by MyLookAndFeel has a thumb picture. Rotary and
    // increment/decrement sliders, and sliders under another look-and-feel, fall through to the
    // empty result.
    if (const auto* slider = dynamic_cast<const juce::Slider*> (&c))
        if (dynamic_cast<const MyLookAndFeel*> (&c.getLookAndFeel()) != nullptr && ! slider->isRotary()
            && slider->getSliderStyle() != juce::Slider::IncDecButtons)
            return { slider->isHorizontal() ? "thumb_horizontal.png" : "thumb_vertical.png", 1 };
    return {};
}

// n when the name is "<code>_<n>" with n a positive number, else 0.
int instanceNumberOf (const juce::String& code, const juce::String& instanceName)
{
    // With code "RND_542", the name "RND_542_2" leaves "2" and gives 2. With code "RND" it leaves
    // "542_2", which is not all digits, and gives 0. A name ending in "_0" also gives 0, the same
    // as no match.
    if (! instanceName.startsWith (code + "_"))
        return 0;
    const auto suffix = instanceName.substring (code.length() + 1);
    return suffix.isNotEmpty() && suffix.containsOnly ("0123456789") ? suffix.getIntValue() : 0;
}

// The place among its parent's children (the panel's, or a page's of a
// panel with pages); -1 for a widget that was never added.
int zInParent (const juce::Component& c)
{
    const auto* parent = c.getParentComponent();
    return parent != nullptr ? parent->getIndexOfChildComponent (&c) : -1;
}

// The control index of the parameter a widget made outside a sheet is bound
// to: by its component ID (pages name their widgets so) or by the parameter a
// film-strip control is attached to; -1 for none.
int boundIndexOf (const ControlMgr::ParameterList& params, const juce::Component& c)
{
    const auto* knob = dynamic_cast<const SliderCustom*> (&c);
    // The parameter a film strip is attached to wins over its component ID; an unattached one is
    // looked up by component ID like other widgets.
    const auto id = knob != nullptr && knob->isBound() ? knob->getParamID() : c.getComponentID();
    if (id.isEmpty())
        return -1;
    // The result is a position in the list with null slots counted, so it can index the same list
    // later.
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i] != nullptr && params[i]->getParameterID() == id)
            return (int) i;
    return -1;
}
}

PanelInspector::PanelInspector() : processor (std::make_unique<MainProcessor>())
{
}

// Defined here because the unique_ptr needs the complete MainProcessor to destroy it, and the
// header only forward-declares that class.
PanelInspector::~PanelInspector() = default;

rkw::Session& PanelInspector::session()
{
    return processor->getSession();
}

// Only the short name carries the instance: "RND_542" with number 2 gives the short name
// "RND_542_2", while the model and long name stay "RND_542".
std::shared_ptr<rkw::Equip> PanelInspector::makeUnit (const juce::String& code, int number, int equipId)
{
    ClientAudio::equip_info info;
    info.set_equip_id (equipId);
    info.set_model (code.toStdString());
    info.set_short_name ((code + "_" + juce::String (number)).toStdString());
    info.set_long_name (code.toStdString());
    return std::make_shared<rkw::Equip> (info, false);
}

int PanelInspector::firstInstanceNumber (const juce::String& code)
{
    int first = 0;
    // Keeps the smallest number whatever the table's order: instances 3 and then 2 leave 2. Zero
    // can stand for "none yet" because a match is at least 1.
    for (const auto& entry : session().instances())
        if (const int n = instanceNumberOf (code, entry.first); n > 0 && (first == 0 || n < first))
            first = n;
    return first > 0 ? first : 1;
}

std::unique_ptr<EquipComp> PanelInspector::build (const juce::String& name)
{
    // A model code builds the first instance the parameter table has;
    // "<code>_<n>" builds instance n.
    juce::String code = name;
    int number = 0;
    const auto& codes = PanelFactory::modelCodes();
    const auto isCode = [&codes] (const juce::String& c) {
        return std::find_if (codes.begin(), codes.end(), [&c] (const char* m) { return c == m; }) != codes.end();
    };
    // The whole name is tried as a code first, so a code that itself ends in digits, such as
    // "RND_542", is not split into "RND" and 542. "RND_542_2" is split at the last underscore, and
    // only if the part before it is a known code. A name that fits neither form stays whole and is
    // passed on as the code.
    if (! isCode (name) && name.containsChar ('_'))
        if (const auto prefix = name.upToLastOccurrenceOf ("_", false, false); isCode (prefix))
            if (const int n = instanceNumberOf (prefix, name); n > 0)
                code = prefix, number = n;
    if (number == 0)
        number = firstInstanceNumber (code);
    auto panel = PanelFactory::create (session(), makeUnit (code, number));
    // render takes its image size from the component, so the size has to be set before the panel
    // is handed out.
    if (panel != nullptr)
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
    return panel;
}

juce::String PanelInspector::classNameOf (const juce::Component& c)
{
    int status = 0;
    // typeid on a reference to a polymorphic object gives the class actually built, not the static
    // type Component.
    const char* mangled = typeid (c).name();
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    juce::String name = status == 0 && demangled != nullptr ? juce::String (demangled) : juce::String (mangled);
    // The demangler allocates its result with malloc, so it is released with free once the text
    // has been copied. After a failure the pointer is null, which free accepts, and the mangled
    // name is used.
    std::free (demangled);
    return name.fromLastOccurrenceOf ("::", false, false);
}

juce::StringArray PanelInspector::list()
{
    juce::StringArray lines;
    const auto& codes = PanelFactory::modelCodes();
    for (size_t i = 0; i < codes.size(); ++i)
    {
        // Each panel lives for one pass of the loop, so no two listed panels exist at once.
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
    // Remembers the sheet's widgets so that the pass over the panel's children does not list them
    // again.
    juce::Array<const juce::Component*> described;
    if (const auto* sheet = panel.getSheet())
    {
        for (size_t i = 0; i < sheet->size(); ++i)
        {
            const auto& w = sheet->widget (i);
            const bool filmStrip = w.row.frames > 0;
            auto picture = pictureOf (*w.component);
            // The sheet row's picture is only a fallback for widgets that report none. Its frame
            // count is used only when above zero; otherwise the entry gets 0 frames.
            if (picture.path.isEmpty())
                picture = { w.row.picture, filmStrip ? w.row.frames : 0 };
            // An indicator's number is not used as a parameter index. Writing -1 keeps the naming
            // step at the end from giving it a parameter's name.
            children.add (widgetEntry (w.className, w.row.kind == PanelSheetRow::indicator ? -1 : w.row.control,
                                       *w.component, picture.path, picture.frames, zInParent (*w.component)));
            described.add (w.component.get());
        }
    }
    // Widgets a panel made outside its sheet follow in child order.
    for (int z = 0; z < panel.getNumChildComponents(); ++z)
    {
        auto* c = panel.getChildComponent (z);
        if (! described.contains (c))
        {
            const auto picture = pictureOf (*c);
            children.add (widgetEntry (classNameOf (*c), boundIndexOf (panel.getParams(), *c), *c, picture.path,
                                       picture.frames, z));
        }
    }
    // A panel's pages bind widgets of their own: list them after the panel's
    // children, with the page's name, in each page's child order.
    const auto& params = panel.getParams();
    // The tab component itself is already listed as a child of the panel. Here z restarts from 0
    // on each page, so it orders widgets only within the page named in the entry. A tab without a
    // content component is skipped.
    for (int z = 0; z < panel.getNumChildComponents(); ++z)
        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (panel.getChildComponent (z)))
            for (int t = 0; t < tabs->getNumTabs(); ++t)
                if (auto* page = tabs->getTabContentComponent (t))
                    for (int pz = 0; pz < page->getNumChildComponents(); ++pz)
                    {
                        auto* c = page->getChildComponent (pz);
                        const auto picture = pictureOf (*c);
                        auto entry = widgetEntry (classNameOf (*c), boundIndexOf (params, *c), *c, picture.path,
                                                  picture.frames, pz);
                        entry.getDynamicObject()->setProperty ("page", tabs->getTabNames()[t]);
                        children.add (entry);
                    }
    // A bound widget carries its parameter's name, as the parameter table gives it.
    for (auto& child : children)
    {
        // The vars share their objects by reference, so setting a property here changes the entry
        // already in the array. Index -1, an index past the end and a null parameter all leave the
        // entry without a name.
        const int index = child["index"];
        if (index >= 0 && (size_t) index < params.size() && params[(size_t) index] != nullptr)
            child.getDynamicObject()->setProperty ("parameter", params[(size_t) index]->getName (1024));
    }
    o->setProperty ("background", panel.getBackgroundPath());
    o->setProperty ("width", panel.getPanelWidth());
    o->setProperty ("height", panel.getPanelHeight());
    o->setProperty ("children", children);
    return juce::var (o);
}

juce::Image PanelInspector::render (EquipComp& panel)
{
    // An image needs at least one pixel each way, so a panel without a size still yields a 1 by 1
    // picture.
    const int w = juce::jmax (1, panel.getWidth());
    const int h = juce::jmax (1, panel.getHeight());
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    // Paints the panel and its children straight into the transparent image; true makes it ignore
    // the panel's own alpha level.
    panel.paintEntireComponent (g, true);
    return image;
}
