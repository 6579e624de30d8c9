#pragma once

#include "Session.h"

namespace rkw
{
// Meter readings reach the units when their audio is heard. The audio
// thread's view of the units is a snapshot that only changes under the
// audio lock.
class Session::Indicators : public ServerToClientChan::IndicatorSink
{
public:
    explicit Indicators (Session& s) : session (s) {}

    void setIndicatorValue (int equipId, int index, double value) noexcept override
    {
        if (session.audioEquip == nullptr)
            return;
        const auto it = session.audioEquip->find (equipId);
        if (it != session.audioEquip->end())
            it->second->setIndicatorValue (index, value);
    }

private:
    Session& session;
};
}
