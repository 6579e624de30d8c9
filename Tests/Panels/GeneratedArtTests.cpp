#include "BackgroundLayout.h"
#include "EquipmentPanels.h"
#include "ManifestReader.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelTestSupport.h"
#include "ReverbPanels.h"
#include "SimSession.h"

#include <gtest/gtest.h>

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
}

// A generated background prints its title and every bound control's name in
// free space: no text covers any widget the panel places on it, every bound
// control of the panel is listed with its own parameter's name, at its own place.
TEST_F (GeneratedArt, TitlesAndControlNamesStayClearOfEveryControl)
{
    int checked = 0, labels = 0, crowded = 0;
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
        // Only a control that shares its place with another widget (a knob inside
        // its ring, a pedal's two halves) may go without its name.
        for (int i : layout.omitted)
        {
            const auto& control = row.controls[(size_t) i];
            int sharing = 0;
            for (const auto* w : widgets)
                sharing += w->getBounds().intersects (control.bounds) && w->getBounds() != control.bounds ? 1 : 0;
            for (size_t j = 0; j < row.controls.size(); ++j)
                sharing += (int) j != i && row.controls[j].bounds == control.bounds ? 1 : 0;
            if (sharing == 0)
            {
                ++crowded;
                std::cerr << row.path << ": \"" << control.name << "\" at " << control.bounds.toString()
                          << " stands alone but found no room for its name\n";
            }
        }
        std::vector<BackgroundLayout::Text> texts (layout.labels);
        texts.push_back (*layout.title);
        for (const auto& t : texts)
        {
            EXPECT_TRUE (panel->getLocalBounds().contains (t.area)) << t.text;
            for (const auto* w : widgets)
                EXPECT_FALSE (t.area.intersects (w->getBounds()))
                    << "\"" << t.text << "\" at " << t.area.toString() << " covers " << PanelInspector::classNameOf (*w)
                    << " at " << w->getBounds().toString();
        }
        labels += (int) layout.labels.size();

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
    EXPECT_GT (labels, 800);
    // The densest panels leave a few free-standing controls no room beside them;
    // they go unnamed rather than named over a neighbour.
    EXPECT_LE (crowded * 100, labels * 3) << crowded << " free-standing controls without their name";
}
