/*
 * Reads and changes nibble-coded fields in sysex blocks, computes and stores the blocks' checksum,
 * and picks which block goes out next. Writing a field leaves the checksum as it was, so
 * bricM7WriteChecksum has to run after the last change. The checksum functions accept just the two
 * known block lengths, because they find the checksum by counting back from the end.
 */
#include "BricM7Sysex.h"

namespace rkw
{
namespace
{
bool isBlockLength (std::size_t length)
{
    return length == bricM7ProgramDumpLength || length == bricM7SystemBlockLength;
}
} // namespace

const BricM7Field* bricM7ProgramFieldForParameter (int parameterNumber)
{
    for (const auto& field : bricM7ProgramFields)
        if (field.parameterNumber == parameterNumber)
            return &field;
    return nullptr;
}

// A two-nibble value is split high nibble first: 200 (0xC8) is stored as 0x0C, 0x08. A one-nibble
// field uses the second byte of its pair and leaves the first untouched. Higher bits are dropped
// without an error, so the caller keeps the value in range.
void bricM7WriteField (std::uint8_t* block, const BricM7Field& field, int value)
{
    if (field.nibbles == 2)
        block[field.firstByte] = static_cast<std::uint8_t> ((value >> 4) & 0x0F);
    block[field.firstByte + 1] = static_cast<std::uint8_t> (value & 0x0F);
}

int bricM7ReadField (const std::uint8_t* block, const BricM7Field& field)
{
    const int low = block[field.firstByte + 1] & 0x0F;
    if (field.nibbles == 2)
        return ((block[field.firstByte] & 0x0F) << 4) | low;
    return low;
}

std::uint16_t bricM7Crc16 (const std::uint8_t* data, std::size_t count)
{
    if (data == nullptr)
        return 0;

    // Bitwise CRC-16 with the reflected polynomial 0xA001 and a start value of 0, lowest bit
    // first. A single byte 0x01 gives 0xC0C1.
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t> ((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t> (crc >> 1);
    }
    return crc;
}

bool bricM7WriteChecksum (std::uint8_t* block, std::size_t length)
{
    if (block == nullptr || ! isBlockLength (length))
        return false;

    // The CRC covers the payload bytes as sent, one nibble each, without header, checksum or end
    // byte. For 157 bytes payloadEnd is 152, so the checksum fills 152 to 155, before the end byte
    // at 156.
    const auto payloadEnd = length - 1 - bricM7ChecksumNibbles;
    const auto crc = bricM7Crc16 (block + bricM7HeaderLength, payloadEnd - bricM7HeaderLength);
    block[payloadEnd]     = static_cast<std::uint8_t> (crc >> 12);
    block[payloadEnd + 1] = static_cast<std::uint8_t> ((crc >> 8) & 0x0F);
    block[payloadEnd + 2] = static_cast<std::uint8_t> ((crc >> 4) & 0x0F);
    block[payloadEnd + 3] = static_cast<std::uint8_t> (crc & 0x0F);
    return true;
}

std::uint16_t bricM7StoredChecksum (const std::uint8_t* block, std::size_t length)
{
    // 0 is also a possible checksum, so this result alone does not tell a rejected block from a
    // stored 0.
    if (block == nullptr || ! isBlockLength (length))
        return 0;

    std::uint16_t crc = 0;
    for (std::size_t i = length - 1 - bricM7ChecksumNibbles; i < length - 1; ++i)
        crc = static_cast<std::uint16_t> ((crc << 4) | (block[i] & 0x0F));
    return crc;
}

// Bytes 8 to 25 hold Wet Mix code 121, Dry Mix 0, Audio Format 0 and the pair
// values 0x01, 0x01, 0x02, 0x02, 0x10, 0x0C; the rest of the payload and the
// checksum are 0 (the checksum is written before every send).
const BricM7SystemBytes bricM7SystemBlock = [] {
    BricM7SystemBytes block {};
    constexpr std::uint8_t settings[] { 0x07, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                        0x01, 0x00, 0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x0C };
    std::size_t i = 0;
    for (auto b : bricM7SystemBlockHeader)
        block[i++] = b;
    for (auto b : settings)
        block[i++] = b;
    block[bricM7SystemBlockLength - 1] = bricM7SysexEnd;
    return block;
}();

BricM7Block bricM7NextBlock (bool systemMarked, bool programMarked)
{
    // The system block goes first when both are marked; the program's turn comes once the caller
    // passes systemMarked as false.
    if (systemMarked)
        return BricM7Block::system;
    if (programMarked)
        return BricM7Block::program;
    return BricM7Block::none;
}

std::size_t bricM7BlockLength (BricM7Block block)
{
    switch (block)
    {
        case BricM7Block::system:  return bricM7SystemBlockLength;
        case BricM7Block::program: return bricM7ProgramDumpLength;
        case BricM7Block::none:    break;
    }
    return 0;
}
} // namespace rkw
