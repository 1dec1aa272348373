/*
 * Compresses rows with the row encoder, inflates the result with zlib and compares it with the
 * rows that went in. A StreamCase builds Rows, deflated passes them to a RowDeflater in the order
 * start, addRow, finish, and inflated and trailerOf take the stream apart. One deflater serves the
 * whole table of cases, and a second test compares a reused one with a fresh one byte for byte.
 * The last two tests call limitedCodeLengths directly, without a stream.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "output/Deflate.h"

namespace barcode::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows as the encoder takes them, each flagged when the caller vouches that it repeats
// the row before.
struct Rows {
    // The width announced to the encoder at the start. A last row may be shorter, as one of the
    // cases below has it.
    std::size_t rowBytes = 1;
    std::vector<Bytes> rows;
    // Runs parallel to rows, one flag for each, so rows should be appended through add, which
    // keeps the two in step.
    std::vector<bool> flagged;

    void add(Bytes row, bool repeatsLast = false) {
        rows.push_back(std::move(row));
        flagged.push_back(repeatsLast);
    }
    // Needs a row to be there already, since it copies the last one. The copy is made for add's
    // by-value parameter before the vector grows, so reallocation cannot disturb it.
    void repeat(std::size_t times) {
        for (std::size_t i = 0; i < times; ++i) {
            add(rows.back(), true);
        }
    }
    [[nodiscard]] Bytes joined() const {
        Bytes all;
        for (const Bytes& row : rows) {
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }
};

// The zlib stream for the rows, as the encoder hands it out.
Bytes deflated(const Rows& input, RowDeflater& deflater) {
    Bytes stream;
    // The callback may be called at any point up to the end of finish, so the stream is complete
    // only after that call.
    deflater.start(input.rowBytes, [&stream](std::span<const std::uint8_t> bytes) {
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    });
    for (std::size_t i = 0; i < input.rows.size(); ++i) {
        deflater.addRow(input.rows[i], input.flagged[i]);
    }
    deflater.finish();
    return stream;
}

struct Inflated {
    bool ok = false;
    std::string error;
    Bytes data;
    int blocks = 0;
};

// zlib's inflate, block by block, so that the blocks can be counted; it checks the
// header and the Adler-32 trailer itself.
Inflated inflated(const Bytes& stream, std::size_t expectedSize) {
    Inflated result;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        result.error = "inflateInit failed";
        return result;
    }
    // One byte more than expected lets a stream that inflates to too much show up as a wrong size.
    // It also keeps the output pointer non-null when no bytes are expected, which inflate insists
    // on.
    result.data.resize(expectedSize + 1);
    // The cast is there because zlib's next_in may be declared without const; inflate does not
    // write to its input.
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = result.data.data();
    z.avail_out = static_cast<uInt>(result.data.size());
    // With Z_BLOCK inflate stops at the start of every block, bit 7 of data_type set.
    int status = Z_OK;
    while ((status = inflate(&z, Z_BLOCK)) == Z_OK) {
        if ((z.data_type & 128) != 0) {
            ++result.blocks;
        }
        if (z.avail_in == 0) {
            break;  // truncated: Z_OK with nothing left to read
        }
    }
    // Input left over behind the trailer counts as a failure too, not just a stream that ends
    // early.
    result.ok = status == Z_STREAM_END && z.avail_in == 0;
    if (!result.ok) {
        // zlib leaves msg null for some results, such as Z_BUF_ERROR, and then the status number
        // is reported in its place.
        result.error = std::string("inflate: ") + (z.msg != nullptr ? z.msg : std::to_string(status));
    }
    // Cuts the buffer to what inflate really produced, so that comparing the vectors also compares
    // the lengths.
    result.data.resize(z.total_out);
    inflateEnd(&z);
    return result;
}

// Reads the last four bytes as the big-endian Adler-32 that ends a zlib stream. For no rows at all
// they are 00 00 00 01, the checksum of empty data. The stream must hold at least four bytes, or
// the start index wraps around.
std::uint32_t trailerOf(const Bytes& stream) {
    std::uint32_t value = 0;
    for (std::size_t i = stream.size() - 4; i < stream.size(); ++i) {
        value = value << 8 | stream[i];
    }
    return value;
}

Bytes bytesOf(std::size_t count, const std::function<std::uint8_t(std::size_t)>& byteAt) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = byteAt(i);
    }
    return bytes;
}

// xorshift: reproducible bytes that nothing compresses.
Bytes noise(std::size_t count, std::uint32_t seed) {
    // The seed must not be zero: every shift and xor of zero gives zero again, and the noise would
    // be a run of equal bytes.
    std::uint32_t state = seed;
    return bytesOf(count, [&](std::size_t) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::uint8_t>(state >> 24);
    });
}

// The rows are built by a function, so a case's data exists only while a test works on it.
struct StreamCase {
    const char* name;
    std::function<Rows()> make;
    std::size_t atLeastBlocks = 1;
    std::size_t atMostBytes = 0;  // 0: no bound on the compressed size
};

const std::vector<StreamCase>& streamCases() {
    // The reuse test picks a case by its index, 12, so a case inserted before that one changes
    // what it tests.
    static const std::vector<StreamCase> cases = {
        {"no rows at all", [] { return Rows{4, {}, {}}; }},
        {"one byte",
         [] {
             Rows rows{1, {}, {}};
             rows.add({0x5A});
             return rows;
         }},
        {"one-byte rows repeated, fewer than a copy takes",
         [] {
             Rows rows{1, {}, {}};
             rows.add({7});
             // Three equal bytes in all: after the first is written as a literal two are left, and
             // deflate's shortest copy is three.
             rows.repeat(2);
             return rows;
         }},
        {"two-byte rows repeated into copies across rows",
         [] {
             Rows rows{2, {}, {}};
             rows.add({1, 2});
             // 501 rows of 2 bytes make 1002 bytes. After the first two, the other 1000 fit into
             // four copies of at most 258 bytes, each reaching across many rows, hence the bound
             // of 40.
             rows.repeat(500);
             return rows;
         },
         1, 40},
        {"rows longer than the longest copy, repeated",
         [] {
             Rows rows{1000, {}, {}};
             rows.add(noise(1000, 1));
             // A copy is at most 258 bytes, so one repeated row takes four of them if none crosses
             // into the next row. The bound leaves 150 bytes beyond the 1000 that noise cannot do
             // without.
             rows.repeat(5);
             return rows;
         },
         1, 1150},
        {"a run of repeats far longer than the window",
         [] {
             Rows rows{171, {}, {}};
             rows.add(bytesOf(171, [](std::size_t i) { return static_cast<std::uint8_t>(i / 3 % 2 ? 0x11 : 0x00); }));
             // 601 equal rows of 171 bytes are 102771 bytes, over three times deflate's 32 KiB
             // window. The different row after them checks that the encoder leaves a long run
             // correctly.
             rows.repeat(600);
             rows.add(bytesOf(171, [](std::size_t i) { return static_cast<std::uint8_t>(i % 5 == 0 ? 0x44 : 0x11); }));
             rows.repeat(3);
             return rows;
         },
         1, 600},
        {"repeats the caller does not vouch for, found by the matcher",
         [] {
             Rows rows{300, {}, {}};
             rows.add(noise(300, 2));
             for (int i = 0; i < 4; ++i) {
                 // The flag stays false although the rows are equal, so the encoder is not told of
                 // the repeat. The bound of 360, against 1500 bytes of input, fails if it misses
                 // them.
                 rows.add(rows.rows.back());
             }
             return rows;
         },
         1, 360},
        {"copies that overlap what they copy: one byte, and three bytes, over and over",
         [] {
             Rows rows{2000, {}, {}};
             // Here a copy reaches back 1 byte, or 3 in the next row, yet may be up to 258 long,
             // so it reads bytes that it has itself just produced.
             rows.add(Bytes(2000, 0xAB));
             rows.add(bytesOf(2000, [](std::size_t i) { return static_cast<std::uint8_t>("abc"[i % 3]); }));
             return rows;
         },
         1, 80},
        {"all 256 byte values, in a row that comes back",
         [] {
             Rows rows{256, {}, {}};
             rows.add(bytesOf(256, [](std::size_t i) { return static_cast<std::uint8_t>(i); }));
             rows.add(bytesOf(256, [](std::size_t i) { return static_cast<std::uint8_t>(255 - i); }));
             // The row returns after a different one, so it may not be flagged: the match lies 512
             // bytes back, two rows and not one.
             rows.add(rows.rows.front());
             return rows;
         }},
        {"rows wider than the window, repeated",
         [] {
             Rows rows{40000, {}, {}};
             // The row above lies 40000 bytes back, beyond the 32768 a deflate distance can reach.
             // The bytes recur every 251, so nearer matches do exist.
             rows.add(bytesOf(40000, [](std::size_t i) { return static_cast<std::uint8_t>(i * 7 % 251); }));
             rows.repeat(3);
             return rows;
         }},
        {"a last row shorter than the others",
         [] {
             Rows rows{64, {}, {}};
             rows.add(noise(64, 3));
             rows.repeat(2);
             // These ten bytes equal the start of the row before, but the row as a whole does not
             // repeat it, so it goes in unflagged.
             rows.add(Bytes(rows.rows.back().begin(), rows.rows.back().begin() + 10));
             return rows;
         }},
        {"noise over several stored blocks",
         [] {
             Rows rows{5000, {}, {}};
             for (std::uint32_t i = 0; i < 40; ++i) {
                 // Seeds 10 to 49 make every row different. The size bound allows 200 bytes on top
                 // of the 200000, which holds only if the encoder stores noise rather than coding
                 // it.
                 rows.add(noise(5000, 10 + i));
             }
             return rows;
         },
         3, 200000 + 200},
        {"text-like data over several coded blocks",
         [] {
             Rows rows{997, {}, {}};
             const Bytes letters = noise(200000, 77);
             for (std::size_t start = 0; start + 997 <= letters.size(); start += 997) {
                 // Twelve letters, "a" to "l", in random order need about 3.6 bits each, so coding
                 // pays while long matches are rare. 200 full rows are taken, and the last 600
                 // letters go unused.
                 rows.add(bytesOf(997, [&](std::size_t i) { return static_cast<std::uint8_t>('a' + letters[start + i] % 12); }));
             }
             return rows;
         },
         3},
        {"byte counts as lopsided as Fibonacci numbers",
         [] {
             Rows rows{1, {}, {}};
             Bytes data;
             std::uint32_t a = 1;
             std::uint32_t b = 1;
             // The step takes (1, 1) to (1, 2), (2, 3) and (3, 5), so symbols 0, 1, 2 and 3 occur
             // 1, 1, 2 and 3 times. Plain Huffman codes for 20 such counts run to 19 bits, over
             // deflate's limit of 15.
             for (std::uint8_t symbol = 0; symbol < 20; ++symbol, b = a + b, a = b - a) {
                 data.insert(data.end(), a, symbol);
             }
             // Spread out, so that copies take few of them.
             const Bytes order = noise(data.size(), 5);
             // A shuffle from the end down. A noise byte is at most 255, so order[i] * (i + 1) /
             // 256 is never above i and the index stays in range.
             for (std::size_t i = data.size(); i-- > 1;) {
                 std::swap(data[i], data[order[i] * (i + 1) / 256]);
             }
             rows.rowBytes = data.size();
             rows.add(data);
             return rows;
         }},
    };
    return cases;
}

TEST(DeflateTest, EveryStreamInflatesToItsRowsWithTheirChecksum) {
    RowDeflater deflater;
    for (const StreamCase& test : streamCases()) {
        SCOPED_TRACE(test.name);
        const Rows rows = test.make();
        const Bytes expected = rows.joined();
        const Bytes stream = deflated(rows, deflater);
        // Two header bytes and the four of the checksum are the least a zlib stream can have;
        // trailerOf relies on this too.
        ASSERT_GE(stream.size(), 6u);
        // The first two bytes, read as one big-endian number, must be a multiple of 31: 78 9C, for
        // example, is 30876, or 31 times 996.
        EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0) << "zlib header check";
        const Inflated result = inflated(stream, expected.size());
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.data == expected) << "inflated " << result.data.size() << " of " << expected.size() << " bytes";
        EXPECT_EQ(trailerOf(stream), adler32_z(1, expected.data(), expected.size()));
        EXPECT_GE(static_cast<std::size_t>(result.blocks), test.atLeastBlocks);
        if (test.atMostBytes != 0) {
            EXPECT_LE(stream.size(), test.atMostBytes);
        }
    }
}

// The encoder is reused from one stream to the next, as the PNG writer does per
// thread: nothing of one stream may leak into the next.
TEST(DeflateTest, AReusedEncoderWritesTheSameStreamAsAFreshOne) {
    // Case 12 is the text-like data in 997-byte rows, so the reused encoder arrives with a long
    // history and another row width behind it.
    const Rows first = streamCases()[12].make();
    Rows second{257, {}, {}};
    second.add(noise(257, 9));
    second.repeat(20);
    RowDeflater reused;
    (void)deflated(first, reused);
    RowDeflater fresh;
    EXPECT_EQ(deflated(second, reused), deflated(second, fresh));
}

// Lengths of a complete code (the Kraft sum is exactly one) within the limit, for
// counts plain Huffman would give longer codes.
TEST(DeflateTest, CodeLengthsStayWithinTheLimitAndMakeACompleteCode) {
    struct LengthCase {
        const char* name;
        std::vector<std::uint32_t> counts;
        unsigned maxBits;
    };
    std::vector<std::uint32_t> fibonacci(30);
    fibonacci[0] = fibonacci[1] = 1;
    for (std::size_t i = 2; i < fibonacci.size(); ++i) {
        // Plain Huffman would give 30 such counts codes of up to 29 bits, and the first 19 of them
        // up to 18 bits, so both limits below really bind.
        fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    }
    std::vector<std::uint32_t> mostlyUnused(286, 0);
    // One code of one bit gives a Kraft sum of a half, so a complete code needs a length for some
    // unused symbol as well. That is why the loop below demands lengths for used symbols but does
    // not forbid them for others.
    mostlyUnused[40] = 9;
    const std::vector<LengthCase> cases = {
        {"Fibonacci counts, 15 bits", fibonacci, 15},
        {"Fibonacci counts, 7 bits", std::vector<std::uint32_t>(fibonacci.begin(), fibonacci.begin() + 19), 7},
        {"equal counts", std::vector<std::uint32_t>(286, 3), 15},
        {"one symbol used", mostlyUnused, 15},
        {"none used", std::vector<std::uint32_t>(30, 0), 15},
    };
    for (const LengthCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::uint8_t> lengths(test.counts.size());
        limitedCodeLengths(test.counts, test.maxBits, lengths);
        // The sum adds powers of two no smaller than 1/32768, which a double holds exactly, so no
        // rounding blurs the comparison with one.
        double kraft = 0;
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            EXPECT_LE(lengths[symbol], test.maxBits);
            if (test.counts[symbol] != 0) {
                EXPECT_GT(lengths[symbol], 0) << symbol;
            }
            if (lengths[symbol] != 0) {
                kraft += 1.0 / static_cast<double>(1u << lengths[symbol]);
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
    }
}

// Unlimited, the lengths are Huffman's: for counts 1, 1, 2, 4 the code is 3, 3, 2, 1.
TEST(DeflateTest, CodeLengthsAreHuffmansWhenTheLimitAllows) {
    // 1 and 1 join to 2, that joins the other 2 to make 4, and that joins the 4. The lengths come
    // back in the order of the symbols, not of the counts.
    const std::vector<std::uint32_t> counts = {4, 1, 2, 1};
    std::vector<std::uint8_t> lengths(counts.size());
    limitedCodeLengths(counts, 15, lengths);
    EXPECT_EQ(lengths, (std::vector<std::uint8_t>{1, 3, 2, 3}));
}

}  // namespace
}  // namespace barcode::testing
