#pragma once

#include "Session.h"

namespace rkw
{
// Meter readings reach the units when their audio is heard. The audio
// thread's view of the units is a snapshot that the "Session" thread swaps
// and frees only once no block still uses the old one.
class Session::Indicators : public ServerToClientChan::IndicatorSink
{
public:
    explicit Indicators (Session& s) : session (s) {}

    void setIndicatorValue (int equipId, int index, double value) noexcept override
    {
        const auto* units = session.audioEquipView.load();
        if (units == nullptr)
            return;
        const auto it = units->find (equipId);
        if (it != units->end())
            it->second->setIndicatorValue (index, value);
    }

private:
    Session& session;
};
}
