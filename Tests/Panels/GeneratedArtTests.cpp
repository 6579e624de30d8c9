#include "BackgroundLayout.h"
#include "EquipmentPanels.h"
#include "ManifestReader.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelTestSupport.h"
#include "ReverbPanels.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using rkw::imagepack::BackgroundLayout;
using rkw::imagepack::ManifestReader;
using rkw::imagepack::PictureRow;

namespace
{
struct GeneratedArt : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
    }

    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    rkw::test::SimSession sim { false };

    // Every background row of a unit the factory has a class for.
    static std::vector<PictureRow> unitBackgrounds()
    {
        std::vector<PictureRow> rows, out;
        for (const auto& file : juce::File (RKW_MANIFEST_DIR).findChildFiles (juce::File::findFiles, false, "*.manifest"))
            EXPECT_TRUE (ManifestReader::parse (file.loadFileAsString(), file.getFileName(), rows).isEmpty()) << file.getFileName();
        for (const auto& row : rows)
            if (row.kind == "background" && row.path.startsWith ("Images/Equipment/"))
                out.push_back (row);
        return out;
    }

    // The panel of the unit's first instance that has parameters, whose background is the row's picture.
    std::unique_ptr<EquipComp> panelFor (const PictureRow& row)
    {
        const auto code = row.path.fromFirstOccurrenceOf ("Images/Equipment/", false, false).upToFirstOccurrenceOf ("/", false, false);
        if (! PanelFactory::hasClassFor (code))
            return nullptr;
        for (int n = 1; n <= 3; ++n)
        {
            auto panel = PanelFactory::create (sim.session(), PanelInspector::makeUnit (code, n));
            if (panel != nullptr && ! panel->getParams().empty())
            {
                if ("Images/Equipment/" + panel->getBackgroundPath() != row.path)
                    return nullptr;
                panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
                return panel;
            }
        }
        return nullptr;
    }
};

juce::String controlName (const juce::RangedAudioParameter& p)
{
    const auto name = p.getName (1024);
    return (name.contains (": ") ? name.fromFirstOccurrenceOf (": ", false, false) : name).trim();
}

double distanceBetween (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const int dx = std::max ({ 0, a.getX() - b.getRight(), b.getX() - a.getRight() });
    const int dy = std::max ({ 0, a.getY() - b.getBottom(), b.getY() - a.getBottom() });
    return std::hypot ((double) dx, (double) dy);
}
}

// A generated background prints its title and every bound control's name in
// free space: no text covers any widget the panel places on it or another
// text, every bound control of the panel is listed with its own parameter's
// name at its own place, and each one is named in a readable face: beside
// it, nearer to it than to any other control, or by a numbered tag beside it
// whose key entry carries the name.
TEST_F (GeneratedArt, TitlesAndControlNamesStayClearOfEveryControl)
{
    using Role = BackgroundLayout::Role;
    int checked = 0, named = 0, keyed = 0, unnamed = 0;
    for (const auto& row : unitBackgrounds())
    {
        auto panel = panelFor (row);
        if (panel == nullptr)
            continue;
        SCOPED_TRACE (row.path.toStdString());
        ++checked;
        const auto layout = BackgroundLayout::of (row);
        ASSERT_TRUE (layout.title.has_value()) << "no room for the title";

        std::vector<const juce::Component*> widgets;
        for (auto* c : panel->getChildren())
            // A hidden widget with a place shows at times (a program's extra knobs).
            if (! c->getBounds().isEmpty() && dynamic_cast<juce::TabbedComponent*> (c) == nullptr)
                widgets.push_back (c);

        // Every control of the row is named, beside it or through the key.
        juce::StringPairArray shown;
        for (size_t i = 0; i < row.controls.size(); ++i)
        {
            const auto& control = row.controls[i];
            // The widgets of one parameter that stand together (a knob and its value bar) carry one name.
            const auto of = [&] (Role role) {
                return std::find_if (layout.labels.begin(), layout.labels.end(), [&] (const BackgroundLayout::Text& t) {
                    return t.role == role
                        && (t.control == (int) i
                            || (row.controls[(size_t) t.control].name == control.name
                                && BackgroundLayout::placeOf (row, (size_t) t.control).contains (control.bounds)));
                });
            };
            const auto name = of (Role::name), tag = of (Role::tag), key = of (Role::key);
            // The full name, or its short form where that finds no room; no two controls read alike.
            const auto reads = [&] (const BackgroundLayout::Text& t) {
                EXPECT_TRUE (t.text == control.name || t.text == BackgroundLayout::shortened (control.name))
                    << "\"" << t.text << "\" for \"" << control.name << "\"";
                EXPECT_EQ (shown.getValue (t.text, control.name), control.name) << "two controls read \"" << t.text << "\"";
                shown.set (t.text, control.name);
            };
            if (name != layout.labels.end())
            {
                ++named;
                reads (*name);
                EXPECT_EQ (tag, layout.labels.end()) << control.name << " is both named and keyed";
            }
            else if (tag != layout.labels.end() && key != layout.labels.end())
            {
                ++keyed;
                reads (*key);
                EXPECT_TRUE (tag->number.isNotEmpty());
                EXPECT_EQ (tag->number, key->number) << control.name << "'s tag and key entry differ";
            }
            else
            {
                ++unnamed;
                ADD_FAILURE() << "\"" << control.name << "\" at " << control.bounds.toString() << " has no name on the panel";
            }
        }

        std::vector<BackgroundLayout::Text> texts (layout.labels);
        texts.push_back (*layout.title);
        juce::StringArray numbers;
        for (size_t k = 0; k < texts.size(); ++k)
        {
            const auto& t = texts[k];
            EXPECT_TRUE (panel->getLocalBounds().contains (t.area)) << t.text;
            for (const auto* w : widgets)
                EXPECT_FALSE (t.area.intersects (w->getBounds()))
                    << "\"" << t.text << "\" at " << t.area.toString() << " covers " << PanelInspector::classNameOf (*w)
                    << " at " << w->getBounds().toString();
            for (size_t m = k + 1; m < texts.size(); ++m)
                EXPECT_FALSE (t.area.intersects (texts[m].area)) << "\"" << t.text << "\" and \"" << texts[m].text << "\" overlap";
            if (t.role != Role::title)
            {
                EXPECT_GE (t.height, BackgroundLayout::minimumHeight) << t.text;
                EXPECT_GE (t.squeeze, BackgroundLayout::minimumSqueeze) << t.text;
            }
            if (t.role == Role::tag)
            {
                EXPECT_FALSE (numbers.contains (t.number)) << "two tags carry " << t.number;
                numbers.add (t.number);
            }
            // A tag that stands off leads to its control through free space.
            if (t.leader)
            {
                const auto own = BackgroundLayout::placeOf (row, (size_t) t.control);
                EXPECT_TRUE (t.area.contains (t.leader->getStart().toInt())) << t.text;
                EXPECT_LE (distanceBetween (own, juce::Rectangle<int> (t.leader->getEnd().toInt(), t.leader->getEnd().toInt())), 1.0) << t.text;
                for (float f = 0.0f; f <= 1.0f; f += 0.01f)
                {
                    const auto p = t.leader->getPointAlongLineProportionally (f).toInt();
                    if (own.expanded (1).contains (p) || t.area.contains (p))
                        continue;
                    for (const auto* w : widgets)
                        EXPECT_FALSE (w->getBounds().contains (p) && ! own.contains (w->getBounds()))
                            << "the leader of tag " << t.text << " crosses " << PanelInspector::classNameOf (*w) << " at " << w->getBounds().toString();
                    for (const auto& other : texts)
                        EXPECT_FALSE (other.area.contains (p)) << "the leader of tag " << t.text << " crosses \"" << other.text << "\"";
                }
            }
            // What stands beside a control is nearer it than any control apart from it.
            else if (t.role == Role::name || t.role == Role::tag)
            {
                // A control overlapped by others (a knob inside its ring) is named beside them all.
                const auto own = BackgroundLayout::placeOf (row, (size_t) t.control);
                for (const auto& other : row.controls)
                {
                    if (other.bounds.intersects (own))
                        continue;
                    EXPECT_LT (distanceBetween (t.area, own), distanceBetween (t.area, other.bounds))
                        << "\"" << t.text << "\" at " << t.area.toString() << " reads as the name of \"" << other.name
                        << "\" at " << other.bounds.toString();
                }
            }
        }

        // Every bound control is named in the row, with its parameter's name, at its place.
        const auto description = PanelInspector::describe (row.path, *panel);
        const auto& params = panel->getParams();
        for (const auto& entry : *description["children"].getArray())
        {
            const int index = entry["index"];
            if (index < 0 || entry.hasProperty ("page") || (int) entry["width"] <= 0 || (int) entry["height"] <= 0)
                continue;
            const juce::Rectangle<int> place (entry["x"], entry["y"], entry["width"], entry["height"]);
            const auto expected = controlName (*params[(size_t) index]);
            // Two controls may share a place (a pedal's halves): one of the row's entries there carries the name.
            const auto it = std::find_if (row.controls.begin(), row.controls.end(), [&] (const PictureRow::Control& c) {
                return c.bounds == place && c.name == expected;
            });
            EXPECT_NE (it, row.controls.end()) << "control " << index << " (" << expected << ") at " << place.toString()
                                               << " is not in the row under its parameter's name";
        }
    }
    EXPECT_GT (checked, 80);
    EXPECT_GT (named, 800);
    EXPECT_EQ (unnamed, 0);
    std::cerr << checked << " backgrounds: " << named << " controls named beside them, " << keyed << " through the key\n";
}
