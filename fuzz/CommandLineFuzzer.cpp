// The command-line parser on any sequence of arguments (the input split at each 0
// byte), followed by what the tool does with parsed options before it draws: the
// drawing size, the image size check and the file names of a series.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "catalogue/SymbologyRecord.h"
#include "SeriesNames.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"

namespace barcode {
namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string_view> argumentsFrom(std::string_view input) {
    std::vector<std::string_view> arguments;
    while (!input.empty()) {
        const std::size_t end = input.find('\0');
        arguments.push_back(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    return arguments;
}

void checkSizes(const CliOptions& options) {
    const DrawingSize requested =
        options.size ? DrawingSize{options.size->width, options.size->height}
                     : defaultDrawingSize(options.symbology, options.text);
    const DrawingSize drawing = enlargedToFit(options.symbology, options.text, requested);
    require(drawing.width >= requested.width && drawing.height >= requested.height);
    static_cast<void>(imageSizeProblem(drawing, options.margin));
}

// A text can neither lead a name into another folder nor hide the file.
void checkSeriesNames(const CliOptions& options) {
    const std::uint32_t count = options.count.value_or(1);
    for (const std::uint32_t index : {0u, count - 1}) {
        const std::string name = seriesFileName(options.output, options.text, index, count);
        const std::string ofTextAlone = seriesFileName("{text}", options.text, index, count);
        require(ofTextAlone.find('/') == std::string::npos);
        require(ofTextAlone.empty() || ofTextAlone.front() != '.');
        if (options.output.find('{') == std::string::npos) {
            require(name == options.output);
        }
    }
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> arguments = argumentsFrom(input);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    const ParsedCommandLine again = parseCommandLine(arguments);
    require(again.options == parsed.options && again.error == parsed.error);
    if (!parsed.ok()) {
        return 0;
    }
    const CliOptions& options = parsed.options;
    require(hasSymbologyRecord(options.symbology));
    require(!options.size || (options.size->width > 0 && options.size->height > 0));
    require(options.margin >= 0);
    require(!options.count || (*options.count >= 1 && *options.count <= maximumSeriesLength));
    if (options.action == CliAction::Draw) {
        require(!options.output.empty());
        checkSizes(options);
        checkSeriesNames(options);
    }
    return 0;
}
