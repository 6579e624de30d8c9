#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rkw::fuzz
{
// The input layout of the harnesses that take a sequence of steps: records of
// a tag byte, a 16-bit little-endian length and that many bytes. A length
// beyond the input takes what is left. The seed writer builds inputs with
// record().
class FuzzRecords
{
public:
    struct Record
    {
        std::uint8_t tag = 0;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    FuzzRecords (const std::uint8_t* input, std::size_t inputSize) : data (input), size (inputSize) {}

    // The next byte of the header area, 0 once the input is used up.
    std::uint8_t byte()
    {
        return offset < size ? data[offset++] : 0;
    }

    bool next (Record& record)
    {
        if (offset >= size)
            return false;
        record.tag = data[offset++];
        std::size_t length = byte();
        length |= std::size_t (byte()) << 8;
        record.data = data + offset;
        record.size = std::min (length, size - offset);
        offset += record.size;
        return true;
    }

    static std::string record (std::uint8_t tag, const std::string& bytes)
    {
        const auto n = std::min<std::size_t> (bytes.size(), 0xffff);
        std::string out (1, char (tag));
        out += char (n & 0xff);
        out += char (n >> 8);
        return out + bytes.substr (0, n);
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};
}
