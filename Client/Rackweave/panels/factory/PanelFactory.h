#pragma once

#include "EquipComp.h"
#include "PanelArgs.h"

#include <array>
#include <memory>

// Turns a rack unit into its equipment panel: the unit's model code, compared
// exactly and with case against the 95 codes in their fixed order, selects the
// panel class of the same name. The panel classes live in the libraries above
// this one, which install their rows once at start-up, before any title strip
// is built; a code whose class is not installed yields no panel, like an
// unknown code. Message thread only.
class PanelFactory
{
public:
    using Creator = std::unique_ptr<EquipComp> (*) (const PanelArgs&);

    struct Row
    {
        const char* code;
        Creator create;
    };

    static constexpr size_t numModels = 95;

    // The model codes in comparison order.
    static const std::array<const char*, numModels>& modelCodes();

    // Adds rows for codes of the list; a row for a code that is not in the
    // list is a programming error (std::logic_error). Installing a code again
    // replaces its row.
    static void install (const Row* first, const Row* last);

    // The panel for the unit, or nothing: for an unknown code, a code without
    // an installed class, or a class whose controls need more parameters than
    // the unit's list has. linkBox and midSideBox are the calling strip's.
    static std::unique_ptr<EquipComp> create (rkw::Session& session, std::shared_ptr<rkw::Equip> equip,
                                              juce::ComboBox* linkBox = nullptr,
                                              juce::ComboBox* midSideBox = nullptr);

    // The same for a given parameter list (the one the session's table keeps
    // for the unit's instance, or another): an unknown code gives nothing, a
    // list too short for the class gives nothing.
    static std::unique_ptr<EquipComp> create (const PanelArgs& args);

    // True when a class is installed for the code.
    static bool hasClassFor (const juce::String& code);

    // Creation functions for the rows.
    template <typename Panel>
    static std::unique_ptr<EquipComp> make (const PanelArgs& a)
    {
        return std::make_unique<Panel> (a.session, a.equip, a.params);
    }

    template <typename Panel>
    static std::unique_ptr<EquipComp> makeWithStripBoxes (const PanelArgs& a)
    {
        return std::make_unique<Panel> (a.session, a.equip, a.linkBox, a.midSideBox, a.params);
    }

    template <typename Panel>
    static std::unique_ptr<EquipComp> makeBackgroundOnly (const PanelArgs& a)
    {
        return std::make_unique<Panel> (a.session, a.equip);
    }

private:
    static std::array<Creator, numModels>& creators();
    static int rowOf (const juce::String& code);
};
