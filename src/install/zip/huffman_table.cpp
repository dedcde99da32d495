/*
 * Builds canonical Huffman decoding tables from code lengths. For short codes, build fills a table
 * indexed by the next kFastBits input bits; for all codes it keeps the symbols sorted by length
 * and a count per length, which decode_long walks one bit at a time.
 */
#include "install/zip/huffman_table.h"

#include <algorithm>

namespace quenlark::zip {

namespace {

unsigned reverse_bits(unsigned code, unsigned length) {
    unsigned reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

}  // namespace

bool HuffmanTable::build(std::span<const std::uint8_t> lengths) {
    std::fill(std::begin(m_fast), std::end(m_fast), 0);
    std::fill(std::begin(m_count), std::end(m_count), 0);
    for (std::uint8_t length : lengths) ++m_count[length];
    // Length 0 means no code; counting those symbols would shift the first code of length 1.
    m_count[0] = 0;

    int left = 1;  // codes still available at the current length
    for (unsigned length = 1; length <= kMaxBits; ++length) {
        // Three codes of length 1 give 2 - 3 = -1 and are refused; an incomplete set passes.
        left = left * 2 - m_count[length];
        if (left < 0) return false;
    }

    unsigned offsets[kMaxBits + 2] = {};
    for (unsigned length = 1; length <= kMaxBits; ++length) {
        offsets[length + 1] = offsets[length] + m_count[length];
    }
    unsigned next_code[kMaxBits + 1] = {};
    unsigned code = 0;
    for (unsigned length = 1; length <= kMaxBits; ++length) {
        // Lengths 2, 1, 3, 3 give the codes 10, 0, 110 and 111.
        code = (code + m_count[length - 1]) << 1;
        next_code[length] = code;
    }
    for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
        unsigned length = lengths[symbol];
        if (length == 0) continue;
        m_symbols[offsets[length]++] = static_cast<std::uint16_t>(symbol);
        unsigned assigned = next_code[length]++;
        if (length > kFastBits) continue;
        auto entry = static_cast<std::uint16_t>(symbol << 4 | length);
        // Input bits arrive lowest first, so code 110 is looked up as 011: it fills index 3, then
        // every 8th one, whatever bits follow it.
        for (unsigned index = reverse_bits(assigned, length); index < (1u << kFastBits);
             index += 1u << length) {
            m_fast[index] = entry;
        }
    }
    return true;
}

// The canonical walk: codes of one length are consecutive integers, in symbol order.
HuffmanSymbol HuffmanTable::decode_long(std::uint64_t bits) const {
    int code = 0;
    int first = 0;
    int index = 0;
    for (unsigned length = 1; length <= kMaxBits; ++length) {
        code |= static_cast<int>(bits & 1);
        bits >>= 1;
        int count = m_count[length];
        if (code - count < first) {
            return {m_symbols[index + (code - first)], length};
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    // Reached only when the bits match no code, as an incomplete set allows.
    return {};
}

}  // namespace quenlark::zip
