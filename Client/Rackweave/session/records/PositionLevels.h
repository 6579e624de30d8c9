#pragma once

namespace rkw
{
// What the server measured at one rack position when its audio was played
// out: the two levels and the left clip, right clip and analog-mode flags.
struct PositionLevels
{
    float left = 0.0f;
    float right = 0.0f;
    bool clipLeft = false;
    bool clipRight = false;
    bool hasAnalog = false;

    bool operator== (const PositionLevels& o) const
    {
        return left == o.left && right == o.right && clipLeft == o.clipLeft && clipRight == o.clipRight && hasAnalog == o.hasAnalog;
    }
};
}
