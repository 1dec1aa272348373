// barcode-render: draws barcodes to PNG files from the command line.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "PngWriter.h"
#include "SeriesNames.h"
#include "SymbolImage.h"
#include "SymbolLayout.h"
#include "catalogue/TextConstants.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/FontLibrary.h"
#include "text/TextNumbering.h"
#include "text/TextValidation.h"

namespace barcode {
namespace {

enum ExitCode : int {
    exitSuccess = 0,
    exitFailure = 1,
    exitUsage = 2,
    exitInterrupted = 130,
};

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void onStopSignal(int) { stopRequested = 1; }

// An interrupt only raises a flag, checked between files, so the file being written is
// finished (or, when its write is cut short, removed) and no partial file stays behind.
// Without SA_RESTART a write blocked on a pipe returns instead of waiting on.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

void printLine(std::FILE* stream, std::string_view kind, const std::string& message) {
    std::fprintf(stream, "barcode-render: %.*s%s\n", static_cast<int>(kind.size()), kind.data(), message.c_str());
}

int fail(const std::string& message, int code) {
    printLine(stderr, "error: ", message);
    return code;
}

std::string displayName(const BarcodeRenderer& renderer, std::int32_t symbology) {
    std::string name;
    renderer.symbologyName(name, symbology);
    return name;
}

std::string sizeText(DrawingSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

int printCatalogue() {
    BarcodeRenderer renderer;
    for (std::int32_t i = 0; i < renderer.symbologyCount(); ++i) {
        std::string sample;
        renderer.defaultText(sample, i);
        const std::string_view shortName = shortSymbologyName(i);
        std::printf("%2d  %-15s %-20s %s\n", i, shortName.empty() ? "-" : std::string(shortName).c_str(),
                    displayName(renderer, i).c_str(), sample.c_str());
    }
    return exitSuccess;
}

std::string textProblemMessage(const BarcodeRenderer& renderer, const CliOptions& options, const std::string& text,
                               const TextProblem& problem) {
    return "text '" + text + "' is not valid for " + displayName(renderer, options.symbology) + ": " +
           describeTextProblem(problem);
}

int checkText(const CliOptions& options) {
    const auto problem = findTextProblem(options.text, options.symbology);
    if (!problem) {
        return exitSuccess;
    }
    BarcodeRenderer renderer;
    printLine(stderr, "", textProblemMessage(renderer, options, options.text, *problem));
    return exitFailure;
}

// A bar on standard error for series long enough to wait for; redrawn only when the
// shown percentage changes.
class ProgressBar {
public:
    explicit ProgressBar(std::uint32_t total) : total_(total), visible_(total > 50 && ::isatty(STDERR_FILENO) == 1) {}
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar() { endLine(); }

    // Ends the bar's line, so that a message goes on a line of its own; the next show
    // draws the bar again below it.
    void endLine() {
        if (visible_ && shownPercent_ >= 0) {
            std::fputc('\n', stderr);
            shownPercent_ = -1;
        }
    }

    void show(std::uint32_t done) {
        if (!visible_) {
            return;
        }
        const auto percent = static_cast<int>(std::uint64_t{done} * 100 / total_);
        if (percent == shownPercent_) {
            return;
        }
        shownPercent_ = percent;
        constexpr int barWidth = 40;
        const int filled = percent * barWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%% %u/%u", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(barWidth - filled), ' ').c_str(), percent, done, total_);
        std::fflush(stderr);
    }

private:
    std::uint32_t total_;
    bool visible_;
    int shownPercent_ = -1;
};

// Draws series of one or more symbols, each from the text after the one before.
class SeriesWriter {
public:
    explicit SeriesWriter(const CliOptions& options)
        : options_(options), count_(options.count.value_or(1)),
          existing_(options.count && !options.force ? ExistingFile::Keep : ExistingFile::Replace),
          progress_(count_) {}

    int run() {
        if (!hasSymbol(options_.symbology)) {
            return failed("symbology " + std::to_string(options_.symbology) + " (" +
                          displayName(renderer_, options_.symbology) + ") has no symbol to draw");
        }
        if (options_.output == "-" && ::isatty(STDOUT_FILENO) == 1) {
            return failed("standard output is a terminal; redirect it or name a file with -o");
        }
        // Every symbol the tool draws prints its text.
        if (const FaceReport face = reportFace(fontFace); face.kind == FaceReport::Kind::None) {
            return failed("no font face loads for the printed text; install OCR-B (Debian package fonts-ocr-b)");
        } else if (face.kind == FaceReport::Kind::Fallback) {
            say("warning: ", "font '" + std::string(fontFace) + "' is not installed; text drawn with " + face.family +
                                 " (" + face.file + ")");
        }
        std::string text = options_.text;
        for (std::uint32_t index = 0; index < count_; ++index) {
            if (index > 0) {
                text = incrementText(text, options_.step, options_.symbology);
            }
            if (const int code = drawOne(text, index); code != exitSuccess) {
                return code;
            }
            progress_.show(index + 1);
            if (stopRequested != 0) {
                return failed("interrupted; " + writtenSummary(), exitInterrupted);
            }
        }
        if (options_.count) {
            say("", writtenSummary());
        }
        return exitSuccess;
    }

private:
    int drawOne(const std::string& text, std::uint32_t index) {
        const auto problem = findTextProblem(text, options_.symbology);
        if (problem && options_.strict) {
            return failed(textProblemMessage(renderer_, options_, text, *problem) + " (refused by --strict)");
        }
        const DrawingSize drawing = drawingSizeFor(text);
        if (const std::string sizeProblem = imageSizeProblem(drawing, options_.margin); !sizeProblem.empty()) {
            return failed(sizeProblem);
        }
        const SymbolRequest request{options_.symbology, text, drawing, options_.margin,
                                    options_.barColor, options_.backColor, options_.transparent};
        RenderedSymbol symbol = renderSymbol(renderer_, request);
        if (problem) {
            say("warning: ", textProblemMessage(renderer_, options_, text, *problem) + "; drawn as " +
                             renderer_.encodedSymbol(options_.symbology, text).value_or(EncodedSymbol{}).data);
        }
        // The file takes the text as the symbol carries it, cleaned by the encoder.
        const std::string path = seriesFileName(options_.output, symbol.writtenBackText, index, count_);
        if (const std::string folderProblem = makeSeriesFolder(path); !folderProblem.empty()) {
            return failed(folderProblem + "; " + writtenSummary());
        }
        const PngWriteResult written = path == "-" ? writePng(stdout, symbol.image.view())
                                                   : writePngFile(path, symbol.image.view(), existing_);
        if (!written) {
            return failed(written.reason + (written.nameTaken ? " (--force replaces it)" : "") +
                          (options_.count ? "; " + writtenSummary() : ""));
        }
        if (filesWritten_ == 0) {
            folder_ = std::filesystem::path(path).parent_path().string();
        }
        ++filesWritten_;
        return exitSuccess;
    }

    // A series writes into the folder its names lead to, made when missing; a single
    // file goes only where a folder already is.
    [[nodiscard]] std::string makeSeriesFolder(const std::string& path) const {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!options_.count || path == "-" || folder.empty()) {
            return {};
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        return error ? "cannot make folder '" + folder.string() + "': " + error.message() : std::string();
    }

    // The requested or default size, enlarged as the renderer would so nothing is cut.
    DrawingSize drawingSizeFor(const std::string& text) {
        const DrawingSize requested = options_.size ? DrawingSize{options_.size->width, options_.size->height}
                                                    : defaultDrawingSize(options_.symbology, text.size());
        const DrawingSize drawing = enlargedToMinimum(options_.symbology, text.size(), requested);
        if (drawing != requested && !sizeNoted_) {
            sizeNoted_ = true;
            say("note: ",
                "size " + sizeText(requested) + " is too small for this symbol; drawn at " + sizeText(drawing));
        }
        return drawing;
    }

    void say(std::string_view kind, const std::string& message) {
        progress_.endLine();
        printLine(stderr, kind, message);
    }

    int failed(const std::string& message, int code = exitFailure) {
        say("error: ", message);
        return code;
    }

    std::string writtenSummary() const {
        return std::to_string(filesWritten_) + (filesWritten_ == 1 ? " file" : " files") + " written to " +
               (folder_.empty() ? "." : folder_);
    }

    const CliOptions& options_;
    std::uint32_t count_;
    ExistingFile existing_;
    BarcodeRenderer renderer_;
    std::uint32_t filesWritten_ = 0;
    std::string folder_;
    bool sizeNoted_ = false;
    ProgressBar progress_;
};

int run(int argc, const char* const* argv) {
    const auto arguments = argumentsOf(argc, argv);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.ok()) {
        return fail(parsed.error + "; see barcode-render --help", exitUsage);
    }
    switch (parsed.options.action) {
        case CliAction::Help:
            std::fputs(usageText().data(), stdout);
            return exitSuccess;
        case CliAction::List:
            return printCatalogue();
        case CliAction::Check:
            return checkText(parsed.options);
        case CliAction::Draw:
            break;
    }
    catchStopSignals();
    SeriesWriter writer(parsed.options);
    return writer.run();
}

}  // namespace
}  // namespace barcode

int main(int argc, char** argv) { return barcode::run(argc, argv); }
