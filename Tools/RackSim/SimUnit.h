#pragma once

#include <map>
#include <string>

namespace rkw::sim
{
// A simulated hardware unit. One control (by default index 0) sets its
// character; every other control index is only stored:
// - gain: the control is the gain in dB; the factor is (float) 10^(dB / 20),
//   so 20*log10(2) sent as a float (6.0206) gives exactly 2.0;
// - saturator: the control is the drive in dB; y = tanh(drive * x), a soft
//   clip that never leaves -1..1;
// - passThrough: y = x.
class SimUnit
{
public:
    enum class Kind { passThrough, gain, saturator };

    explicit SimUnit (Kind kind = Kind::passThrough, int characterControl = 0);

    static bool kindFromName (const std::string& name, Kind& kind);
    static std::string kindName (Kind kind);

    Kind kind() const { return unitKind; }
    int characterControl() const { return controlIndex; }

    void setControl (int index, float value);
    // The last value set for index, 0 when none was set.
    float control (int index) const;

    // The linear factor of a gain unit, the drive of a saturator.
    float factor() const { return linear; }

    float process (float x) const;

private:
    Kind unitKind;
    int controlIndex;
    float linear = 1.0f;
    std::map<int, float> controls;
};
}
