#include "CHAND_CB.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "CHAND_CB/black_11f.png", 11, 18, 143 },   // High Pass L
    { R::sliderDiscrete, 1, -1, "CHAND_CB/black_11f.png", 11, 18, 218 },   // Low Pass L
    { R::switchCustom, 2, -1, "CHAND_CB/switch_2f.png", 0, 39, 12 },   // Bass Shelf/Bell L
    { R::sliderDiscrete, 3, -1, "CHAND_CB/red_8f.png", 8, 90, 14 },   // Bass Freq L
    { R::sliderDiscrete, 4, -1, "CHAND_CB/blue_21f.png", 21, 89, 105 },   // Bass Gain L
    { R::switchDiscrete, 5, -1, "CHAND_CB/switch_3f_L.png", 3, 101, 218 },   // Bass Q L
    { R::sliderDiscrete, 6, -1, "CHAND_CB/red_9f.png", 9, 173, 14 },   // Pres2 Freq L
    { R::sliderDiscrete, 7, -1, "CHAND_CB/blue_21f.png", 21, 172, 105 },   // Pres2 Gain L
    { R::switchDiscrete, 8, -1, "CHAND_CB/switch_3f_L.png", 3, 186, 218 },   // Pres2 Q L
    { R::sliderDiscrete, 9, -1, "CHAND_CB/red_9f.png", 9, 263, 14 },   // Pres1 Freq L
    { R::sliderDiscrete, 10, -1, "CHAND_CB/blue_21f.png", 21, 262, 105 },   // Pres1 Gain L
    { R::switchDiscrete, 11, -1, "CHAND_CB/switch_3f_L.png", 3, 274, 218 },   // Pres1 Q L
    { R::sliderDiscrete, 12, -1, "CHAND_CB/red_9f.png", 9, 352, 14 },   // Treble Freq L
    { R::sliderDiscrete, 13, -1, "CHAND_CB/blue_21f.png", 21, 351, 105 },   // Treble Gain L
    { R::switchDiscrete, 14, -1, "CHAND_CB/switch_3f_L.png", 3, 350, 218 },   // Treble Q L
    { R::switchCustom, 15, -1, "CHAND_CB/switch_2f.png", 0, 427, 12 },   // Treble Shelf/Bell L
    { R::sliderDiscrete, 16, -1, "CHAND_CB/red_21f.png", 21, 401, 221 },   // Output L
    { R::switchCustom, 17, -1, "CHAND_CB/button_2f.png", 0, 435, 126 },   // In L
    { R::switchCustom, 18, -1, "CHAND_CB/button_2f.png", 0, 482, 126 },   // In R
    { R::switchCustom, 19, -1, "CHAND_CB/switch_2f.png", 0, 479, 12 },   // Bass Shelf/Bell R
    { R::sliderDiscrete, 20, -1, "CHAND_CB/red_21f.png", 21, 475, 221 },   // Output R
    { R::sliderDiscrete, 21, -1, "CHAND_CB/red_8f.png", 8, 522, 14 },   // Bass Freq R
    { R::sliderDiscrete, 22, -1, "CHAND_CB/blue_21f.png", 21, 521, 105 },   // Bass Gain R
    { R::switchDiscrete, 23, -1, "CHAND_CB/switch_3f_R.png", 3, 550, 218 },   // Bass Q R
    { R::sliderDiscrete, 24, -1, "CHAND_CB/red_9f.png", 9, 608, 14 },   // Pres2 Freq R
    { R::sliderDiscrete, 25, -1, "CHAND_CB/blue_21f.png", 21, 609, 105 },   // Pres2 Gain R
    { R::switchDiscrete, 26, -1, "CHAND_CB/switch_3f_R.png", 3, 627, 218 },   // Pres2 Q R
    { R::sliderDiscrete, 27, -1, "CHAND_CB/red_9f.png", 9, 696, 14 },   // Pres1 Freq R
    { R::sliderDiscrete, 28, -1, "CHAND_CB/blue_21f.png", 21, 695, 105 },   // Pres1 Gain R
    { R::switchDiscrete, 29, -1, "CHAND_CB/switch_3f_R.png", 3, 712, 218 },   // Pres1 Q R
    { R::sliderDiscrete, 30, -1, "CHAND_CB/red_9f.png", 9, 785, 14 },   // Treble Freq R
    { R::sliderDiscrete, 31, -1, "CHAND_CB/blue_21f.png", 21, 785, 105 },   // Treble Gain R
    { R::switchDiscrete, 32, -1, "CHAND_CB/switch_3f_R.png", 3, 802, 218 },   // Treble Q R
    { R::switchCustom, 33, -1, "CHAND_CB/switch_2f.png", 0, 866, 12 },   // Treble Shelf/Bell R
    { R::sliderDiscrete, 34, -1, "CHAND_CB/black_11f.png", 11, 875, 143 },   // High Pass R
    { R::sliderDiscrete, 35, -1, "CHAND_CB/black_11f.png", 11, 875, 218 },   // Low Pass R
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 34 },
    { L::slider, 1, 35 },
    { L::button, 2, 19 },
    { L::slider, 3, 21 },
    { L::slider, 4, 22 },
    { L::slider, 5, 23 },
    { L::slider, 6, 24 },
    { L::slider, 7, 25 },
    { L::slider, 8, 26 },
    { L::slider, 9, 27 },
    { L::slider, 10, 28 },
    { L::slider, 11, 29 },
    { L::slider, 12, 30 },
    { L::slider, 13, 31 },
    { L::slider, 14, 32 },
    { L::button, 15, 33 },
    { L::slider, 16, 20 },
    { L::button, 17, 18 },
};
}

CHAND_CB::CHAND_CB (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "CHAND_CB/background.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

CHAND_CB::~CHAND_CB()
{
    removeLinkListeners();
}

void CHAND_CB::resized()
{
    sheet.place();
}
