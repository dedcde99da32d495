#pragma once
// Canonical Huffman codes as Deflate defines them (RFC 1951 3.2.2), for the Deflate64
// decoder: codes up to `kFastBits` long are found by one table look-up, longer ones by the
// canonical walk.

#include <cstdint>
#include <span>

namespace quenlark::zip {

struct HuffmanSymbol {
    unsigned symbol = 0;
    unsigned length = 0;  // 0: the bits form no code of this table
};

class HuffmanTable {
public:
    static constexpr unsigned kMaxBits = 15;
    static constexpr unsigned kMaxSymbols = 320;

    // Fails (false) on an over-subscribed set of lengths; incomplete sets are accepted and
    // their missing codes decode as invalid.
    bool build(std::span<const std::uint8_t> lengths);
    // `bits` holds the next bits of the stream, first bit lowest; bits beyond those present
    // may be anything, the caller checks the returned length against what it has.
    HuffmanSymbol decode(std::uint64_t bits) const {
        std::uint16_t entry = m_fast[bits & ((1u << kFastBits) - 1)];
        if (entry != 0) return {static_cast<unsigned>(entry >> 4), entry & 15u};
        return decode_long(bits);
    }

private:
    static constexpr unsigned kFastBits = 11;

    HuffmanSymbol decode_long(std::uint64_t bits) const;

    std::uint16_t m_fast[1u << kFastBits] = {};  // symbol << 4 | length
    std::uint16_t m_count[kMaxBits + 1] = {};
    std::uint16_t m_symbols[kMaxSymbols] = {};
};

}  // namespace quenlark::zip
