// The row encoder on arbitrary rows: the row length comes from the input, then each
// row is either new bytes from the input or the row before again, vouched for or not.
// zlib's inflate must give back exactly the rows, and the stream's Adler-32 must be
// theirs.

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "output/Deflate.h"

namespace barcode {
namespace {

// Repeats make the stream long from a short input; past this the run stops.
constexpr std::size_t maximumStreamBytes = std::size_t{1} << 21;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t expectedSize) {
    std::vector<std::uint8_t> data(expectedSize + 1);
    uLongf size = static_cast<uLongf>(data.size());
    require(uncompress(data.data(), &size, stream.data(), static_cast<uLong>(stream.size())) == Z_OK);
    data.resize(size);
    return data;
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    static RowDeflater deflater;  // reused, as the PNG writer reuses one per thread
    FuzzedDataProvider input(data, size);
    // Mostly short rows, sometimes longer than a copy (258) or than the window.
    const auto rowBytes = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(1, 600)
                                              : input.ConsumeIntegralInRange<std::size_t>(1, 40000);
    std::vector<std::uint8_t> expected;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> row;
    deflater.start(rowBytes, [&stream](std::span<const std::uint8_t> bytes) {
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    });
    bool full = false;  // whether the last row was rowBytes long, so that it may be repeated
    while (input.remaining_bytes() > 0 && expected.size() < maximumStreamBytes) {
        const std::uint8_t command = input.ConsumeIntegral<std::uint8_t>();
        const bool repeat = full && (command & 1) != 0;
        if (repeat) {
            const std::size_t times = 1 + (command >> 2);
            for (std::size_t i = 0; i < times; ++i) {
                deflater.addRow(row, (command & 2) != 0);
                expected.insert(expected.end(), row.begin(), row.end());
            }
        } else {
            row = input.ConsumeBytes<std::uint8_t>(rowBytes);
            full = row.size() == rowBytes;
            deflater.addRow(row, false);
            expected.insert(expected.end(), row.begin(), row.end());
            if (!full) {
                break;  // a short row is the last
            }
        }
    }
    deflater.finish();

    require(stream.size() >= 6);
    require(inflated(stream, expected.size()) == expected);
    std::uint32_t trailer = 0;
    for (std::size_t i = stream.size() - 4; i < stream.size(); ++i) {
        trailer = trailer << 8 | stream[i];
    }
    require(trailer == adler32_z(1, expected.data(), expected.size()));
    return 0;
}
