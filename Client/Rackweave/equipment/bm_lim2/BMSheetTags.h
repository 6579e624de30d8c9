#pragma once

#include "PanelSheet.h"

// Names every bound widget of a built sheet by its parameter's ID, so that
// tools and tests find a page's widgets the way the parameter store does.
namespace BMSheetTags
{
inline void tagWithParameterIds (PanelSheet& sheet, const PanelSheet::ParameterList& params)
{
    for (size_t i = 0; i < sheet.size(); ++i)
    {
        const int control = sheet.widget (i).row.control;
        if (control >= 0 && (size_t) control < params.size() && params[(size_t) control] != nullptr)
            sheet.component (i).setComponentID (params[(size_t) control]->getParameterID());
    }
}
}
