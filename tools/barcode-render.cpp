// barcode-render: draws barcodes to PNG, SVG, PDF and EPS files from the command line.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "DataEntry.h"
#include "Messages.h"
#include "OutputFile.h"
#include "SeriesNames.h"
#include "SeriesPlan.h"
#include "SizeAdvice.h"
#include "StopSignals.h"
#include "SymbolImage.h"
#include "SymbolLayout.h"
#include "VectorOutput.h"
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
};

// A tool ended by a signal exits as a shell reports a process killed by it.
constexpr int signalExitBase = 128;

std::string displayName(const BarcodeRenderer& renderer, std::int32_t symbology) {
    std::string name;
    renderer.symbologyName(name, symbology);
    return name;
}

std::string sizeText(DrawingSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string paddedTo(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

int printCatalogue() {
    BarcodeRenderer renderer;
    for (std::int32_t i = 0; i < renderer.symbologyCount(); ++i) {
        std::string sample;
        renderer.defaultText(sample, i);
        const std::string_view shortName = shortSymbologyName(i);
        const std::string number = std::to_string(i);
        writeToStandardOutput(std::string(2 - std::min<std::size_t>(number.size(), 2), ' ') + number + "  " +
                              paddedTo(shortName.empty() ? "-" : std::string(shortName), 15) + " " +
                              paddedTo(displayName(renderer, i), 20) + " " + sample + "\n");
    }
    return exitSuccess;
}

std::string textProblemMessage(const BarcodeRenderer& renderer, std::int32_t symbology, const std::string& text,
                               const TextProblem& problem) {
    return "text '" + text + "' is not valid for " + displayName(renderer, symbology) + ": " +
           describeTextProblem(problem);
}

std::string readerProblemMessage(const BarcodeRenderer& renderer, std::int32_t symbology, const std::string& text,
                                 const std::string& problem) {
    return "text '" + text + "' for " + displayName(renderer, symbology) + ": " + problem;
}

std::string enteredTextMessage(const std::string& text, const EnteredText& entered) {
    return "text '" + text + "': " + entered.error;
}

int checkText(const CliOptions& options) {
    BarcodeRenderer renderer;
    const EnteredText entered = enteredText(renderer, options.symbology, options.text);
    if (!entered.ok()) {
        tellUser("", enteredTextMessage(options.text, entered));
        return exitFailure;
    }
    if (const auto problem = findTextProblem(entered.text, options.symbology)) {
        tellUser("", textProblemMessage(renderer, options.symbology, entered.text, *problem));
        return exitFailure;
    }
    if (const auto problem = scanProblem(renderer, options.symbology, entered.text)) {
        tellUser(options.strict ? "" : "warning: ",
                 readerProblemMessage(renderer, options.symbology, entered.text, *problem));
        return options.strict ? exitFailure : exitSuccess;
    }
    return exitSuccess;
}

SizeRequest sizeRequestOf(const CliOptions& options) {
    SizeRequest request;
    if (options.size) {
        request.size = DrawingSize{options.size->width, options.size->height};
    }
    request.xDimension = options.xDimension;
    request.height = options.height;
    request.dotsPerInch = options.dotsPerInch;
    return request;
}

VectorFormat vectorFormatOf(OutputFormat format) noexcept {
    switch (format) {
        case OutputFormat::Pdf: return VectorFormat::Pdf;
        case OutputFormat::Eps: return VectorFormat::Eps;
        case OutputFormat::Svg:
        case OutputFormat::Png: break;
    }
    return VectorFormat::Svg;
}

// A name that leads to something other than a regular file: a device, a FIFO.
bool namesSpecialFile(const std::string& path) {
    struct stat status {};
    return path != "-" && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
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
            writeToStandardError("\n");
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
        const auto filled = static_cast<std::size_t>(percent * barWidth / 100);
        writeToStandardError("\r[" + std::string(filled, '#') + std::string(barWidth - filled, ' ') + "] " +
                             paddedTo(std::to_string(percent), 3) + "% " + std::to_string(done) + "/" +
                             std::to_string(total_));
    }

private:
    std::uint32_t total_;
    bool visible_;
    int shownPercent_ = -1;
};

// Draws series of one or more symbols, each from the text after the one before. Every
// name is known, and every size checked, before the first file is written.
class SeriesWriter {
public:
    SeriesWriter(const CliOptions& options, OutputFormat format)
        : options_(options), format_(format), sizeRequest_(sizeRequestOf(options)),
          count_(options.count.value_or(1)), progress_(count_) {
        policy_.existing = options.count && !options.force ? ExistingFile::Keep : ExistingFile::Replace;
        policy_.replaceReadOnly = options.force;
    }

    int run() {
        if (!hasSymbol(options_.symbology)) {
            return failed("symbology " + std::to_string(options_.symbology) + " (" +
                          displayName(renderer_, options_.symbology) + ") has no symbol to draw");
        }
        // A complete GTIN starts the run from its data; a wrong check digit stops it.
        const EnteredText entered = enteredText(renderer_, options_.symbology, options_.text);
        if (!entered.ok()) {
            return failed(enteredTextMessage(options_.text, entered) + "; nothing was written");
        }
        firstText_ = entered.text;
        if (const std::string problem = planNames(); !problem.empty()) {
            return failed(problem);
        }
        // Every symbol the tool draws prints its text.
        if (const FaceReport face = reportFace(fontFace); face.kind == FaceReport::Kind::None) {
            return failed("no font face loads for the printed text; install OCR-B (Debian package fonts-ocr-b)");
        } else if (face.kind == FaceReport::Kind::Fallback) {
            say("warning: ", "font '" + std::string(fontFace) + "' is not installed; text drawn with " + face.family +
                                 " (" + face.file + ")");
        }
        reportXDimension();
        std::string text = firstText_;
        for (std::uint32_t index = 0; index < count_ && stopSignal() == 0; ++index) {
            if (index > 0) {
                text = incrementText(text, options_.step, options_.symbology);
            }
            if (const int code = drawOne(text, index); code != exitSuccess) {
                return code;
            }
            progress_.show(index + 1);
        }
        if (stopSignal() != 0) {
            return stopped();
        }
        if (options_.count) {
            say("", writtenSummary());
        }
        return exitSuccess;
    }

private:
    // The name of every file of the run, found without drawing; a reason when the run
    // cannot go ahead: a symbol too large for an image, or two names for one file.
    std::string planNames() {
        const bool namedByText = options_.output.find("{text}") != std::string::npos;
        std::string text = firstText_;
        std::size_t checkedLength = std::string::npos;
        for (std::uint32_t index = 0; index < count_ && stopSignal() == 0; ++index) {
            if (index > 0) {
                text = incrementText(text, options_.step, options_.symbology);
            }
            if (text.size() != checkedLength) {
                checkedLength = text.size();
                if (std::string problem = sizeProblem(text, index); !problem.empty()) {
                    return problem;
                }
            }
            names_.add(options_.output == "-"
                           ? options_.output
                           : seriesFileName(options_.output,
                                            namedByText ? encodedText(renderer_, options_.symbology, text) : text,
                                            index, count_));
        }
        if (count_ > 1 && stopSignal() == 0) {
            if (const auto collision = firstNameCollision(names_, folderIgnoresCase)) {
                return collisionMessage(*collision);
            }
        }
        return {};
    }

    // Vector documents hold no image; their writer refuses what lies beyond its coordinates.
    [[nodiscard]] std::string sizeProblem(const std::string& text, std::uint32_t index) {
        const PlannedDrawing plan = planFor(text);
        if (!plan.ok()) {
            return plan.problem + "; nothing was written";
        }
        const DrawingSize drawing = plan.drawing;
        std::string problem =
            format_ == OutputFormat::Png ? imageSizeProblem(drawing, options_.margin, quietZonesFor(plan)) : "";
        if (problem.empty()) {
            return {};
        }
        if (const std::string advice = largestSizeThatWorks(options_.symbology, text.size(), drawing, options_.margin);
            !advice.empty()) {
            problem += "; " + advice;
        }
        if (count_ > 1) {
            problem = "symbol " + std::to_string(index + 1) + " of the series ('" + text + "'): " + problem;
        }
        return problem + "; nothing was written";
    }

    [[nodiscard]] std::string collisionMessage(const NameCollision& collision) const {
        const std::string first(names_[collision.first]);
        const std::string second(names_[collision.second]);
        std::string message = "symbols " + std::to_string(collision.first + 1) + " and " +
                              std::to_string(collision.second + 1) + " of the series would both be written to '" +
                              first + "'";
        if (second != first) {
            message += " (as '" + second + "': this file system ignores letter case)";
        }
        return message + "; nothing was written";
    }

    int drawOne(const std::string& text, std::uint32_t index) {
        const auto problem = findTextProblem(text, options_.symbology);
        if (problem && options_.strict) {
            return failed(textProblemMessage(renderer_, options_.symbology, text, *problem) + " (refused by --strict)" +
                          summaryAfterFailure());
        }
        const std::optional<std::string> readerProblem = scanProblem(renderer_, options_.symbology, text);
        if (readerProblem && options_.strict) {
            return failed(readerProblemMessage(renderer_, options_.symbology, text, *readerProblem) +
                          " (refused by --strict)" + summaryAfterFailure());
        }
        const PlannedDrawing plan = planFor(text);
        noteEnlargement(plan.requested, plan.drawing);
        std::optional<RenderedSymbol> image;
        if (format_ == OutputFormat::Png) {
            const SymbolRequest request{options_.symbology, text, plan.drawing, options_.margin,
                                        options_.barColor, options_.backColor, options_.transparent};
            image = renderSymbol(renderer_, request, quietZonesFor(plan));
        }
        if (problem) {
            say("warning: ", textProblemMessage(renderer_, options_.symbology, text, *problem) + "; drawn as " +
                             renderer_.encodedSymbol(options_.symbology, text).value_or(EncodedSymbol{}).data);
        }
        if (readerProblem) {
            say("warning: ", readerProblemMessage(renderer_, options_.symbology, text, *readerProblem));
        }
        const ContentWriter content = image ? pngContent(image->image.view(), PngOptions{sizeRequest_.resolution()})
                                            : vectorContent(vectorDrawingFor(text, plan));
        const std::string path(names_[index]);
        if (const std::string folderProblem = makeSeriesFolder(path); !folderProblem.empty()) {
            return failed(folderProblem + summaryAfterFailure());
        }
        const OutputResult written =
            path == "-" ? writeStandardOutput(content) : writeOutputFile(path, policy_, content);
        if (!written) {
            if (stopSignal() != 0) {
                return stopped();
            }
            return failed(written.reason + (written.forceWouldReplace ? " (--force replaces it)" : "") +
                          summaryAfterFailure());
        }
        if (written_.empty()) {
            folder_ = std::filesystem::path(path).parent_path().string();
        }
        written_.emplace_back(index, written.written);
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
    [[nodiscard]] PlannedDrawing planFor(const std::string& text) const {
        return planDrawing(options_.symbology, text, sizeRequest_);
    }

    [[nodiscard]] QuietZonePixels quietZonesFor(const PlannedDrawing& plan) const {
        return quietZonePixels(options_.symbology, plan, options_.quietZone);
    }

    // The drawing of plan on a vector surface, where a module of vectorModuleWidth
    // pixels measures one X dimension.
    [[nodiscard]] VectorDrawing vectorDrawingFor(const std::string& text, const PlannedDrawing& plan) const {
        const SizeRequest request = vectorRequest(sizeRequest_, plan);
        const PlannedDrawing drawn = planDrawing(options_.symbology, text, request);
        VectorDrawing drawing;
        drawing.symbology = options_.symbology;
        drawing.text = text;
        drawing.drawing = drawn.drawing;
        drawing.margin = static_cast<std::int32_t>(std::min<std::int64_t>(
            vectorPixels(options_.margin, sizeRequest_, request), std::numeric_limits<std::int32_t>::max()));
        drawing.barColor = options_.barColor;
        drawing.backColor = options_.backColor;
        drawing.transparent = options_.transparent;
        drawing.millimetresPerPixel = millimetresPerPixel(*request.xDimension, drawn.moduleWidth);
        drawing.quietZones = quietZonePixels(options_.symbology, drawn, options_.quietZone);
        return drawing;
    }

    [[nodiscard]] ContentWriter vectorContent(VectorDrawing drawing) const {
        return [format = vectorFormatOf(format_), drawing = std::move(drawing)](std::FILE* stream) {
            const VectorWriteResult written = writeVectorImage(format, stream, drawing);
            return written ? std::string() : written.reason;
        };
    }

    // Once a run: the X dimension as drawn, where it has a size on paper.
    void reportXDimension() {
        const PlannedDrawing plan = planFor(firstText_);
        XDimensionReport report;
        if (format_ != OutputFormat::Png) {
            report = describeXDimension(options_.symbology, *vectorRequest(sizeRequest_, plan).xDimension);
        } else if (const std::optional<double> dotsPerInch = sizeRequest_.resolution()) {
            report = describeXDimension(options_.symbology, plan.moduleWidth * millimetresPerPixelAt(*dotsPerInch),
                                        plan.moduleWidth, *dotsPerInch);
        } else {
            return;
        }
        say("", report.line);
        if (!report.warning.empty()) {
            say("warning: ", report.warning);
        }
    }

    void noteEnlargement(DrawingSize requested, DrawingSize drawing) {
        if (drawing != requested && !sizeNoted_) {
            sizeNoted_ = true;
            say("note: ",
                "size " + sizeText(requested) + " is too small for this symbol; drawn at " + sizeText(drawing));
        }
    }

    void say(std::string_view kind, const std::string& message) {
        progress_.endLine();
        tellUser(kind, message);
    }

    int failed(const std::string& message) {
        say("error: ", message);
        return exitFailure;
    }

    int stopped() {
        say("", "stopped by " + signalName(stopSignal()) + "; " + writtenSummary());
        return signalExitBase + stopSignal();
    }

    [[nodiscard]] std::string summaryAfterFailure() const { return options_.count ? "; " + writtenSummary() : ""; }

    // Files written that still stand: a later file may have replaced an earlier one
    // through another name (a link, or a name the file system takes for the same).
    [[nodiscard]] std::size_t filesStanding() const {
        std::vector<std::pair<dev_t, ino_t>> standing;
        for (const auto& [index, identity] : written_) {
            const std::string path(names_[index]);
            if (path == "-" || identityOf(path) == identity) {
                standing.emplace_back(identity.device, identity.inode);
            }
        }
        std::sort(standing.begin(), standing.end());
        return static_cast<std::size_t>(std::unique(standing.begin(), standing.end()) - standing.begin());
    }

    [[nodiscard]] std::string writtenSummary() const {
        const std::size_t files = filesStanding();
        return std::to_string(files) + (files == 1 ? " file" : " files") + " written to " +
               (folder_.empty() ? "." : folder_);
    }

    const CliOptions& options_;
    OutputFormat format_;
    SizeRequest sizeRequest_;
    std::string firstText_;
    std::uint32_t count_;
    OutputPolicy policy_;
    BarcodeRenderer renderer_;
    NameList names_;
    std::vector<std::pair<std::uint32_t, FileIdentity>> written_;
    std::string folder_;
    bool sizeNoted_ = false;
    ProgressBar progress_;
};

int runAction(int argc, const char* const* argv) {
    const auto arguments = argumentsOf(argc, argv);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.ok()) {
        tellUser("error: ", parsed.error + "; see barcode-render --help");
        return exitUsage;
    }
    switch (parsed.options.action) {
        case CliAction::Help:
            writeToStandardOutput(usageText());
            return exitSuccess;
        case CliAction::Version:
            std::fputs(versionText().data(), stdout);
            return exitSuccess;
        case CliAction::List:
            return printCatalogue();
        case CliAction::Check:
            return checkText(parsed.options);
        case CliAction::Draw:
            break;
    }
    const OutputFormatChoice format = outputFormatFor(parsed.options.output, parsed.options.format,
                                                      namesSpecialFile(parsed.options.output));
    if (!format.ok()) {
        tellUser("error: ", format.error + "; see barcode-render --help");
        return exitUsage;
    }
    SeriesWriter writer(parsed.options, format.format);
    return writer.run();
}

// Every way out goes through here: whatever could not be told makes a success a
// failure, and a stop signal decides the status whatever else happened.
int run(int argc, const char* const* argv) {
    holdStandardDescriptors();
    catchEndingSignals();
    const int code = runAction(argc, argv);
    const bool delivered = everythingDelivered();
    if (stopSignal() != 0) {
        return signalExitBase + stopSignal();
    }
    return code == exitSuccess && !delivered ? exitFailure : code;
}

}  // namespace
}  // namespace barcode

int main(int argc, char** argv) { return barcode::run(argc, argv); }
