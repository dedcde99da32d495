// Method 9, Deflate64 ("enhanced deflating", APPNOTE 4.4.5): Deflate (RFC 1951) with a
// 64 KiB window, length code 285 carrying 16 extra bits over a base of 3, and distance
// codes 30 and 31. No packaged library reads it, so it is decoded here.
//
// Bytes are decoded into one linear buffer that keeps the last 64 KiB as history in front
// of the new bytes, so a match is a plain forward copy inside the buffer; decoded bytes
// leave for the caller's output in bulk. Most symbols go through a fast loop that runs
// while enough input and buffer room are at hand for an ordinary symbol; near either end
// the careful state machine takes over, which can stop and resume at every bit.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "install/zip/decoder.h"
#include "install/zip/huffman_table.h"

namespace quenlark::zip {

namespace {

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr std::array<std::uint32_t, 32> kDistanceBase = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, 32> kDistanceExtra = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                                         4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                                         10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr unsigned kEndOfBlock = 256;

constexpr std::size_t kHistory = std::size_t{1} << 16;  // the farthest distance
constexpr std::size_t kSpace = std::size_t{1} << 16;    // new bytes between two slides
constexpr std::size_t kCapacity = kHistory + kSpace;
// The fast loop runs while the longest ordinary match fits; only length code 285 with
// large extra bits goes beyond, and the rest of such a match waits for the next slide.
constexpr std::size_t kFastRoom = 258;
// Match copies move 8 bytes at a time and may write up to 7 bytes past the match.
constexpr std::size_t kOverrun = 8;
// The fast loop reads the input 8 bytes at a time, twice per symbol.
constexpr std::size_t kFastInput = 16;

std::uint64_t load_little_endian_64(const std::byte* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

// Copies `length` bytes from `distance` back, byte by byte in effect: an overlapping match
// repeats what it has just written.
void copy_match(std::uint8_t* to, std::size_t distance, std::size_t length) {
    const std::uint8_t* from = to - distance;
    if (distance >= kOverrun) {
        // Each 8-byte step reads only bytes written before it.
        for (std::size_t done = 0; done < length; done += kOverrun) {
            std::memcpy(to + done, from + done, kOverrun);
        }
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

// The decoder's buffer, kept by the thread for the next entry when the decoder ends: an
// archive of thousands of small entries would otherwise have the allocator return it to the
// system and the system clear fresh pages for every one. Never cleared here either: only
// bytes already decoded are ever read.
class WindowBuffer {
public:
    WindowBuffer()
        : m_bytes(t_spare ? std::move(t_spare)
                          : std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity + kOverrun)) {}
    ~WindowBuffer() { t_spare = std::move(m_bytes); }
    WindowBuffer(const WindowBuffer&) = delete;
    WindowBuffer& operator=(const WindowBuffer&) = delete;

    std::uint8_t* get() const { return m_bytes.get(); }
    std::uint8_t& operator[](std::size_t at) const { return m_bytes[at]; }

private:
    static thread_local std::unique_ptr<std::uint8_t[]> t_spare;
    std::unique_ptr<std::uint8_t[]> m_bytes;
};

thread_local std::unique_ptr<std::uint8_t[]> WindowBuffer::t_spare;

class Deflate64Decoder final : public Decoder {
public:
    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        m_input = input;
        m_input_pos = 0;
        m_last = last;
        std::size_t produced = 0;
        for (;;) {
            produced += hand_out(output.subspan(produced));
            if (m_read < m_write || produced == output.size() || m_state == State::Done) break;
            slide_if_full();
            std::size_t written_before = m_write;
            auto ran = run();
            if (!ran) return fail(ran);
            if (m_write == written_before) break;  // waiting for input, or done
        }
        // Bits past the count were read ahead from bytes not yet consumed; the caller hands
        // those bytes in again.
        if (m_bit_count < 64) m_bits &= (std::uint64_t{1} << m_bit_count) - 1;
        bool finished = m_state == State::Done && m_read == m_write;
        return DecodeStep{m_input_pos, produced, finished};
    }

private:
    enum class State {
        BlockHeader,
        StoredHeader,
        StoredCopy,
        TableSizes,
        CodeLengthCodes,
        CodeLengths,
        Symbols,
        Distance,
        Copy,
        Done
    };
    // What a step reports: go on, or stop until the caller brings input or takes output.
    enum class Flow { Continue, Pause };

    // --- the buffer: history, then bytes not yet handed out, then room ---

    std::size_t hand_out(std::span<std::byte> output) {
        std::size_t count = std::min(output.size(), m_write - m_read);
        if (count > 0) std::memcpy(output.data(), m_buffer.get() + m_read, count);
        m_read += count;
        return count;
    }
    // Called only once every decoded byte has been handed out.
    void slide_if_full() {
        if (m_write + kFastRoom <= kCapacity) return;
        std::memmove(m_buffer.get(), m_buffer.get() + m_write - kHistory, kHistory);
        m_write = m_read = kHistory;
    }
    std::size_t room() const { return kCapacity - m_write; }
    void emit(std::uint8_t byte) { m_buffer[m_write++] = byte; }

    Result<void> run() {
        for (;;) {
            auto flow = step();
            if (!flow) return fail(flow);
            if (*flow == Flow::Pause || m_state == State::Done) return {};
        }
    }

    Result<Flow> step() {
        switch (m_state) {
            case State::BlockHeader:
                return block_header();
            case State::StoredHeader:
                return stored_header();
            case State::StoredCopy:
                return stored_copy();
            case State::TableSizes:
                return table_sizes();
            case State::CodeLengthCodes:
                return code_length_codes();
            case State::CodeLengths:
                return code_lengths();
            case State::Symbols:
                return symbols();
            case State::Distance:
                return distance();
            case State::Copy:
                return copy();
            case State::Done:
                return Flow::Pause;
        }
        return Flow::Pause;
    }

    // --- bits, first bit lowest (RFC 1951 3.1.1) ---

    void refill() {
        while (m_bit_count <= 56 && m_input_pos < m_input.size()) {
            m_bits |= std::to_integer<std::uint64_t>(m_input[m_input_pos++]) << m_bit_count;
            m_bit_count += 8;
        }
    }
    // Whether `count` bits are at hand; when they cannot come any more the stream is cut.
    Result<bool> have(unsigned count) {
        refill();
        if (m_bit_count >= count) return true;
        if (m_last) return fail("the compressed data ends early");
        return false;
    }
    unsigned peek(unsigned count) const {
        return static_cast<unsigned>(m_bits & ((std::uint64_t{1} << count) - 1));
    }
    void drop(unsigned count) {
        m_bits >>= count;
        m_bit_count -= count;
    }
    unsigned take(unsigned count) {
        unsigned value = peek(count);
        drop(count);
        return value;
    }
    // A symbol of `table`; length 0 in the result when more bits are needed first.
    Result<HuffmanSymbol> symbol_of(const HuffmanTable& table) {
        refill();
        HuffmanSymbol found = table.decode(m_bits);
        if (found.length != 0 && found.length <= m_bit_count) return found;
        if (found.length == 0 && m_bit_count >= HuffmanTable::kMaxBits) {
            return fail("invalid Huffman code");
        }
        if (m_last) return fail("the compressed data ends early");
        return HuffmanSymbol{};
    }

    // --- states ---

    Result<Flow> block_header() {
        auto ready = have(3);
        if (!ready) return fail(ready);
        if (!*ready) return Flow::Pause;
        m_final_block = take(1) == 1;
        switch (take(2)) {
            case 0:
                m_state = State::StoredHeader;
                break;
            case 1:
                use_fixed_codes();
                break;
            case 2:
                m_state = State::TableSizes;
                break;
            default:
                return fail("invalid block type");
        }
        return Flow::Continue;
    }

    Result<Flow> stored_header() {
        drop(m_bit_count % 8);  // stored blocks start on a byte boundary
        auto ready = have(32);
        if (!ready) return fail(ready);
        if (!*ready) return Flow::Pause;
        unsigned length = take(16);
        unsigned complement = take(16);
        if ((length ^ 0xFFFF) != complement) return fail("invalid stored block lengths");
        m_remaining = length;
        m_state = State::StoredCopy;
        return Flow::Continue;
    }

    Result<Flow> stored_copy() {
        while (m_remaining > 0 && room() > 0 && m_bit_count >= 8) {
            emit(static_cast<std::uint8_t>(take(8)));
            --m_remaining;
        }
        std::size_t count =
            std::min({std::size_t{m_remaining}, room(), m_input.size() - m_input_pos});
        if (m_bit_count == 0 && count > 0) {
            m_bits = 0;  // drop what was read ahead: these bytes are taken here
            std::memcpy(m_buffer.get() + m_write, m_input.data() + m_input_pos, count);
            m_write += count;
            m_input_pos += count;
            m_remaining -= static_cast<std::uint32_t>(count);
        }
        if (m_remaining == 0) return end_block();
        if (room() == 0) return Flow::Pause;
        if (m_last && m_input_pos == m_input.size()) return fail("the compressed data ends early");
        return Flow::Pause;
    }

    Result<Flow> table_sizes() {
        auto ready = have(14);
        if (!ready) return fail(ready);
        if (!*ready) return Flow::Pause;
        m_literal_count = 257 + take(5);
        m_distance_count = 1 + take(5);
        m_code_length_count = 4 + take(4);
        m_lengths.fill(0);
        m_index = 0;
        m_state = State::CodeLengthCodes;
        return Flow::Continue;
    }

    Result<Flow> code_length_codes() {
        while (m_index < m_code_length_count) {
            auto ready = have(3);
            if (!ready) return fail(ready);
            if (!*ready) return Flow::Pause;
            m_lengths[kCodeLengthOrder[m_index++]] = static_cast<std::uint8_t>(take(3));
        }
        if (!m_code_lengths.build(std::span(m_lengths).first(19))) {
            return fail("invalid code length code lengths");
        }
        m_lengths.fill(0);
        m_index = 0;
        m_state = State::CodeLengths;
        return Flow::Continue;
    }

    Result<Flow> code_lengths() {
        unsigned total = m_literal_count + m_distance_count;
        while (m_index < total) {
            auto found = symbol_of(m_code_lengths);
            if (!found) return fail(found);
            if (found->length == 0) return Flow::Pause;
            auto repeated = code_length_run(found->symbol, found->length, total);
            if (!repeated) return fail(repeated);
            if (!*repeated) return Flow::Pause;
        }
        return build_block_codes();
    }

    // One code-length symbol with its repeat count; false when its extra bits are not at
    // hand yet (nothing is consumed then).
    Result<bool> code_length_run(unsigned symbol, unsigned length, unsigned total) {
        if (symbol < 16) {
            drop(length);
            m_lengths[m_index++] = static_cast<std::uint8_t>(symbol);
            return true;
        }
        static constexpr unsigned kExtraBits[3] = {2, 3, 7};
        static constexpr unsigned kBase[3] = {3, 3, 11};
        unsigned extra = kExtraBits[symbol - 16];
        auto ready = have(length + extra);
        if (!ready) return fail(ready);
        if (!*ready) return false;
        if (symbol == 16 && m_index == 0) return fail("repeated code length without a first");
        drop(length);
        unsigned count = kBase[symbol - 16] + take(extra);
        if (m_index + count > total) return fail("too many code lengths");
        std::uint8_t value = symbol == 16 ? m_lengths[m_index - 1] : 0;
        for (unsigned i = 0; i < count; ++i) m_lengths[m_index++] = value;
        return true;
    }

    Result<Flow> build_block_codes() {
        if (m_lengths[kEndOfBlock] == 0) return fail("missing end-of-block code");
        auto lengths = std::span(m_lengths);
        if (!m_literals.build(lengths.first(m_literal_count)) ||
            !m_distances.build(lengths.subspan(m_literal_count, m_distance_count))) {
            return fail("invalid literal/length or distance code lengths");
        }
        m_state = State::Symbols;
        return Flow::Continue;
    }

    void use_fixed_codes() {
        std::array<std::uint8_t, 288> literal{};
        std::fill(literal.begin(), literal.begin() + 144, 8);
        std::fill(literal.begin() + 144, literal.begin() + 256, 9);
        std::fill(literal.begin() + 256, literal.begin() + 280, 7);
        std::fill(literal.begin() + 280, literal.end(), 8);
        std::array<std::uint8_t, 32> distance{};
        distance.fill(5);
        m_literals.build(literal);
        m_distances.build(distance);
        m_state = State::Symbols;
    }

    // The fast loop: every symbol with all its extra bits fits in two refills, and all
    // but the rare longest matches fit in the room, so it never needs to stop half way. It works on
    // local copies of the bit reader and the write position: stores into the byte buffer
    // could otherwise alias them and force a reload after every byte.
    Result<Flow> fast_symbols() {
        FastState at{m_bits, m_bit_count, m_input_pos, m_write};
        auto outcome = fast_loop(at);
        m_bits = at.bits;
        m_bit_count = at.bit_count;
        m_input_pos = at.input_pos;
        m_write = at.write;
        return outcome;
    }

    struct FastState {
        std::uint64_t bits;
        unsigned bit_count;
        std::size_t input_pos;
        std::size_t write;

        // At least 56 bits, from 8 bytes read at once. Bits of the byte only partly taken
        // land again, equal, when that byte is read next.
        void refill(const std::byte* input) {
            if (bit_count >= 56) return;
            bits |= load_little_endian_64(input + input_pos) << bit_count;
            input_pos += (63 - bit_count) >> 3;
            bit_count |= 56;
        }
        unsigned take(unsigned count) {
            auto value = static_cast<unsigned>(bits & ((std::uint64_t{1} << count) - 1));
            bits >>= count;
            bit_count -= count;
            return value;
        }
    };

    Result<Flow> fast_loop(FastState& at) {
        const std::byte* input = m_input.data();
        const std::size_t input_size = m_input.size();
        std::uint8_t* buffer = m_buffer.get();
        while (at.input_pos + kFastInput <= input_size && at.write + kFastRoom <= kCapacity) {
            at.refill(input);
            HuffmanSymbol literal = m_literals.decode(at.bits);
            if (literal.length == 0) return fail("invalid Huffman code");
            at.take(literal.length);
            if (literal.symbol < 256) {
                buffer[at.write++] = static_cast<std::uint8_t>(literal.symbol);
                continue;
            }
            if (literal.symbol == kEndOfBlock) return end_block();
            unsigned index = literal.symbol - 257;
            if (index >= kLengthBase.size()) return fail("invalid literal/length code");
            std::size_t length = kLengthBase[index] + at.take(kLengthExtra[index]);
            at.refill(input);
            HuffmanSymbol code = m_distances.decode(at.bits);
            if (code.length == 0) return fail("invalid Huffman code");
            at.take(code.length);
            if (code.symbol >= kDistanceBase.size()) return fail("invalid distance code");
            std::size_t distance =
                kDistanceBase[code.symbol] + at.take(kDistanceExtra[code.symbol]);
            // Before the first slide the buffer holds every byte made so far; after it, the
            // whole window.
            if (distance > at.write) return fail("invalid distance too far back");
            if (length > kCapacity - at.write) {
                m_remaining = static_cast<std::uint32_t>(length);
                m_distance = static_cast<std::uint32_t>(distance);
                m_state = State::Copy;
                return Flow::Continue;
            }
            copy_match(buffer + at.write, distance, length);
            at.write += length;
        }
        return Flow::Continue;
    }

    Result<Flow> symbols() {
        for (;;) {
            auto fast = fast_symbols();
            if (!fast) return fail(fast);
            if (m_state != State::Symbols) return Flow::Continue;  // the block ended
            // Short of room: hand out and slide the window rather than decode slowly.
            if (m_write + kFastRoom > kCapacity) return Flow::Pause;
            if (room() == 0) return Flow::Pause;
            auto found = symbol_of(m_literals);
            if (!found) return fail(found);
            if (found->length == 0) return Flow::Pause;
            if (found->symbol < 256) {
                drop(found->length);
                emit(static_cast<std::uint8_t>(found->symbol));
                continue;
            }
            if (found->symbol == kEndOfBlock) {
                drop(found->length);
                return end_block();
            }
            return length_code(*found);
        }
    }

    Result<Flow> length_code(HuffmanSymbol found) {
        unsigned index = found.symbol - 257;
        if (index >= kLengthBase.size()) return fail("invalid literal/length code");
        auto ready = have(found.length + kLengthExtra[index]);
        if (!ready) return fail(ready);
        if (!*ready) return Flow::Pause;
        drop(found.length);
        m_remaining = kLengthBase[index] + take(kLengthExtra[index]);
        m_state = State::Distance;
        return Flow::Continue;
    }

    Result<Flow> distance() {
        auto found = symbol_of(m_distances);
        if (!found) return fail(found);
        if (found->length == 0) return Flow::Pause;
        if (found->symbol >= kDistanceBase.size()) return fail("invalid distance code");
        unsigned extra = kDistanceExtra[found->symbol];
        auto ready = have(found->length + extra);
        if (!ready) return fail(ready);
        if (!*ready) return Flow::Pause;
        drop(found->length);
        m_distance = kDistanceBase[found->symbol] + take(extra);
        if (m_distance > m_write) return fail("invalid distance too far back");
        m_state = State::Copy;
        return Flow::Continue;
    }

    Result<Flow> copy() {
        std::size_t count = std::min(std::size_t{m_remaining}, room());
        copy_match(m_buffer.get() + m_write, m_distance, count);
        m_write += count;
        m_remaining -= static_cast<std::uint32_t>(count);
        if (m_remaining > 0) return Flow::Pause;
        m_state = State::Symbols;
        return Flow::Continue;
    }

    Result<Flow> end_block() {
        m_state = m_final_block ? State::Done : State::BlockHeader;
        return Flow::Continue;
    }

    State m_state = State::BlockHeader;
    bool m_final_block = false;

    std::span<const std::byte> m_input;
    std::size_t m_input_pos = 0;
    bool m_last = false;
    std::uint64_t m_bits = 0;
    unsigned m_bit_count = 0;

    WindowBuffer m_buffer;
    std::size_t m_read = 0;   // next byte to hand out
    std::size_t m_write = 0;  // next byte to decode

    HuffmanTable m_code_lengths;
    HuffmanTable m_literals;
    HuffmanTable m_distances;
    std::array<std::uint8_t, HuffmanTable::kMaxSymbols> m_lengths{};
    unsigned m_literal_count = 0;
    unsigned m_distance_count = 0;
    unsigned m_code_length_count = 0;
    unsigned m_index = 0;
    std::uint32_t m_remaining = 0;  // bytes left of a stored block or a match
    std::uint32_t m_distance = 0;
};

}  // namespace

std::unique_ptr<Decoder> make_deflate64_decoder() { return std::make_unique<Deflate64Decoder>(); }

}  // namespace quenlark::zip
