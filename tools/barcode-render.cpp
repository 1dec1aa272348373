// barcode-render: draws barcodes to PNG, SVG, PDF and EPS files from the command line.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BatchInput.h"
#include "CommandLine.h"
#include "LabelRun.h"
#include "Messages.h"
#include "OutputFile.h"
#include "ReadBack.h"
#include "SeriesNames.h"
#include "SeriesPlan.h"
#include "StopSignals.h"
#include "label/LabelImage.h"
#include "label/LabelPlan.h"
#include "label/SizeAdvice.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "VectorOutput.h"
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "platform/MessageBox.h"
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

std::string displayName(std::int32_t symbology) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    return record != nullptr ? std::string(record->displayName) : std::string();
}

std::string sizeText(DrawingSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string paddedTo(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

int printCatalogue() {
    for (std::int32_t i = 0; hasSymbologyRecord(i); ++i) {
        const std::string_view sample = symbologyRecords[static_cast<std::size_t>(i)].sampleText;
        const std::string_view shortName = shortSymbologyName(i);
        const std::string number = std::to_string(i);
        writeToStandardOutput(std::string(2 - std::min<std::size_t>(number.size(), 2), ' ') + number + "  " +
                              paddedTo(shortName.empty() ? "-" : std::string(shortName), 15) + " " +
                              paddedTo(displayName(i), 20) + " " + std::string(sample) + "\n");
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

LabelRequest labelRequestOf(const CliOptions& options, const SizeRequest& size, std::string text) {
    LabelRequest request;
    request.symbology = options.symbology;
    request.text = std::move(text);
    request.size = size;
    request.quietZoneModules = options.quietZone;
    request.margin = options.margin;
    request.barColor = options.barColor;
    request.backColor = options.backColor;
    request.transparent = options.transparent;
    request.textPlacement = options.textPlacement;
    request.textSize = options.textSize;
    request.fontFace = options.fontFace;
    request.startStopText = options.startStopText;
    request.barReduction = options.barReduction;
    request.rotation = options.rotation;
    request.addOnGap = options.addOnGap;
    request.bookNumber = options.bookNumber;
    request.issnVariant = options.issnVariant;
    request.bookNumberLine = options.bookNumberLine;
    request.options = symbolOptionsOf(options);
    return request;
}

// What a reader reports of the label: the symbol's data, and an add-on's after a space.
EncodedSymbol readBackExpectation(const LabelPlan& plan) {
    EncodedSymbol expected = *plan.symbol;
    if (plan.addOn) {
        expected.data += ' ';
        expected.data += plan.addOn->data;
    }
    return expected;
}

// Sizes are judged apart, with advice; these problems are the text's.
bool isTextProblem(const LabelProblem& problem) noexcept {
    switch (problem.kind) {
        case LabelProblemKind::XDimensionTooLarge:
        case LabelProblemKind::HeightTooLarge:
        case LabelProblemKind::ImageTooLarge:
            return false;
        default:
            return !isLayoutProblem(problem.kind);
    }
}

// What stops a label's text from being drawn: anything that leaves no symbol, data
// the symbol would change unless --lenient, and what readers refuse under --strict.
const LabelProblem* refusedProblem(const CliOptions& options, const LabelPlan& plan) noexcept {
    for (const LabelProblem& problem : plan.problems) {
        const bool refused = problem.weight == ProblemWeight::Blocking ||
                             (problem.weight == ProblemWeight::ChangesData && !options.lenient) ||
                             (problem.weight == ProblemWeight::ScanWarning && options.strict);
        if (refused && (isTextProblem(problem) || isLayoutProblem(problem.kind))) {
            return &problem;
        }
    }
    return nullptr;
}

std::string problemMessage(const LabelPlan& plan, const LabelProblem& problem, const std::string& typed) {
    const std::string reason = describeLabelProblem(plan, problem);
    if (problem.kind == LabelProblemKind::NoSymbol || isLayoutProblem(problem.kind)) {
        return reason;
    }
    switch (problem.weight) {
        case ProblemWeight::ChangesData:
            return "text '" + typed + "' is not valid for " + displayName(plan.symbology) + ": " + reason;
        case ProblemWeight::ScanWarning:
            return "text '" + typed + "' for " + displayName(plan.symbology) + ": " + reason;
        case ProblemWeight::Blocking:
            break;
    }
    return "text '" + typed + "': " + reason;
}

// What a label drawn in spite of its problems is warned of.
std::vector<std::string> drawnProblemNotes(const LabelPlan& plan, const std::string& typed) {
    std::vector<std::string> notes;
    for (const LabelProblem& problem : plan.problems) {
        if (problem.weight == ProblemWeight::ChangesData) {
            notes.push_back(problemMessage(plan, problem, typed) + "; drawn as " + plan.symbol->data);
        } else if (problem.weight == ProblemWeight::ScanWarning) {
            notes.push_back(problemMessage(plan, problem, typed));
        }
    }
    return notes;
}

int checkText(const CliOptions& options) {
    const LabelPlan plan = planLabel(labelRequestOf(options, sizeRequestOf(options), options.text));
    for (const LabelProblem& problem : plan.problems) {
        if (!isTextProblem(problem)) {
            continue;
        }
        const bool warning = problem.weight == ProblemWeight::ScanWarning && !options.strict;
        tellUser(warning ? "warning: " : "", problemMessage(plan, problem, options.text));
        return warning ? exitSuccess : exitFailure;
    }
    return exitSuccess;
}

FileFormat fileFormatOf(OutputFormat format) noexcept {
    switch (format) {
        case OutputFormat::Svg: return FileFormat::Svg;
        case OutputFormat::Pdf: return FileFormat::Pdf;
        case OutputFormat::Eps: return FileFormat::Eps;
        case OutputFormat::Png: break;
    }
    return FileFormat::Png;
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

// The labels of a run, each with its text and file name, all known before the first
// file is written.
struct RunPlan {
    NameList texts;
    NameList names;
    std::vector<std::uint32_t> lines;  // a batch's line of each label
    std::vector<std::string> badLines;  // with --keep-going: the lines left out, and why
};

std::size_t heldBytes(const EncodedSymbol& symbol) noexcept {
    return symbol.modules.capacity() + symbol.printed.capacity() + symbol.data.capacity() +
           symbol.writtenBackText.capacity() + symbol.printedPlaces.capacity() * sizeof(PrintedPlace);
}

// About the memory a plan takes, its own and what its strings and vectors hold.
std::size_t heldBytes(const LabelPlan& plan) noexcept {
    std::size_t bytes = sizeof(LabelPlan) + plan.text.capacity() + plan.drawing.problem.capacity() +
                        plan.bookNumberLine.capacity() + plan.fontFace.capacity() +
                        plan.problems.capacity() * sizeof(LabelProblem);
    for (const LabelProblem& problem : plan.problems) {
        bytes += problem.detail.capacity();
    }
    if (plan.symbol) {
        bytes += heldBytes(*plan.symbol);
    }
    if (plan.addOn) {
        bytes += heldBytes(*plan.addOn);
    }
    return bytes;
}

// The plans a run was checked with, kept so that drawing a label encodes nothing again.
// They are kept until they take keptPlanBytes: a label after that is planned again from
// its text when it is drawn, so that checking a batch of millions of lines takes little
// more memory than its texts and names.
class CheckedPlans {
public:
    // Some 8,000 EAN-13 or Code 39 plans, 200 of the largest QR Code.
    static constexpr std::size_t keptPlanBytes = std::size_t{8} << 20;

    // Keeps the plan of label, which comes after every label kept before it, unless the
    // budget is spent; a plan is always kept when none is. Once one is not kept no later
    // one is, so that the labels kept are the first ones of a batch.
    void keep(std::uint32_t label, LabelPlan plan) {
        const std::size_t bytes = heldBytes(plan);
        if (!entries_.empty() && (full_ || bytes > keptPlanBytes - std::min(usedBytes_, keptPlanBytes))) {
            full_ = true;
            return;
        }
        usedBytes_ += bytes;
        entries_.push_back({label, std::move(plan)});
    }

    // The kept plan of label, or null. Threads may take the plans of different labels at
    // once: nothing but the plan found is changed.
    [[nodiscard]] LabelPlan* find(std::uint32_t label) noexcept {
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), label,
                                            [](const Entry& entry, std::uint32_t wanted) { return entry.label < wanted; });
        return found != entries_.end() && found->label == label ? &found->plan : nullptr;
    }

    // After labels were left out: stayed lists, in order, the labels that stay, each
    // numbered from then on by its place in the list.
    void renumber(const std::vector<std::uint32_t>& stayed) {
        std::vector<Entry> kept;
        for (Entry& entry : entries_) {
            const auto place = std::lower_bound(stayed.begin(), stayed.end(), entry.label);
            if (place != stayed.end() && *place == entry.label) {
                kept.push_back({static_cast<std::uint32_t>(place - stayed.begin()), std::move(entry.plan)});
            }
        }
        entries_ = std::move(kept);
    }

private:
    struct Entry {
        std::uint32_t label = 0;
        LabelPlan plan;
    };

    std::vector<Entry> entries_;
    std::size_t usedBytes_ = 0;
    bool full_ = false;
};

// What every thread of a run shares: settings read, results written at the label's own
// index only.
struct RunContext {
    const CliOptions& options;
    OutputFormat format;
    const SizeRequest& sizeRequest;
    const RunPlan& plan;
    CheckedPlans& checked;  // each label's is taken by the thread that draws it
    OutputPolicy policy;
    std::vector<FileIdentity> written;   // of label i, when it was written
    std::vector<std::uint8_t> wasWritten;
};

// The drawing of plan on a vector page, where a module of vectorModuleWidth pixels
// measures one X dimension.
VectorDrawing vectorDrawingFor(const CliOptions& options, const SizeRequest& raster, const LabelPlan& plan) {
    const LabelPlan page = vectorPlan(labelRequestOf(options, raster, plan.text), plan);
    VectorDrawing drawing;
    drawing.symbol.symbology = plan.symbology;
    drawing.symbol.text = plan.text;
    drawing.symbol.drawing = page.drawing.drawing;
    drawing.symbol.margin = page.margin;
    drawing.symbol.barColor = options.barColor;
    drawing.symbol.backColor = options.backColor;
    drawing.symbol.transparent = options.transparent;
    drawing.millimetresPerPixel = page.millimetresPerPixel.value_or(0.0);
    drawing.quietZones = page.quietZones;
    drawing.addOn = page.addOn ? page.addOn->data : std::string();
    drawing.addOnGap = page.addOnGap;
    drawing.topLine = page.bookNumberLine;
    drawing.moduleWidth = page.drawing.moduleWidth;
    drawing.rotation = page.rotation;
    drawing.textPlacement = page.textPlacement;
    drawing.textHeight = page.textHeight.value_or(0);
    drawing.fontFace = page.fontFace;
    drawing.startStopText = page.startStopText;
    drawing.barReduction = page.barReduction;
    drawing.options = symbolOptionsOf(options);
    drawing.page = page;
    return drawing;
}

ContentWriter vectorContent(OutputFormat format, VectorDrawing drawing) {
    return [format = fileFormatOf(format), drawing = std::move(drawing)](std::FILE* stream) {
        StreamSink sink(stream);
        const SymbolDocumentResult written = writeVectorImage(format, sink, drawing);
        return written ? std::string() : written.reason;
    };
}

// Draws, reads back when asked, and writes the labels that come to one thread, with a
// renderer and an image of its own kept from one label to the next.
class LabelFileMaker final : public LabelMaker {
public:
    explicit LabelFileMaker(RunContext& run) : run_(run) {}

    LabelOutcome make(std::uint32_t index) override {
        const CliOptions& options = run_.options;
        const std::string text(run_.plan.texts[index]);
        const std::string path(run_.plan.names[index]);
        LabelOutcome outcome;
        if (options.skipExisting && isRegularFile(path)) {
            outcome.kind = LabelOutcome::Kind::Skipped;
            return outcome;
        }
        const LabelPlan plan = planOf(index, text);
        if (const LabelProblem* refused = refusedProblem(options, plan)) {
            return failure(problemMessage(plan, *refused, text));
        }
        const bool vector = run_.format != OutputFormat::Png;
        // A vector document is read back through its image.
        if (!vector || options.verify) {
            // The plan has held the image within the bound: only memory can have run out,
            // or the face its text needs beyond the glyph cache.
            // The run's first image takes its pages in one call; one of another size later
            // comes from the allocator, which reuses memory from label to label.
            const PaintResult painted =
                paintLabelInto(plan, image_, image_.empty() ? PixelMemory::Mapped : PixelMemory::Allocated);
            if (painted == PaintResult::NoMemory) {
                return failure("out of memory for the " + sizeText(plan.image) + " pixels of " + labelName(index) +
                               "; its file was not written");
            }
            if (painted == PaintResult::TextLost) {
                return failure(labelName(index) + ": " + lostTextSentence() + "; its file was not written");
            }
        }
        outcome.notes = drawnProblemNotes(plan, text);
        if (options.verify) {
            const EncodedSymbol encoded = readBackExpectation(plan);
            if (const ReadBackResult read = readBack(image_.view(), plan.symbology, encoded); !read) {
                return failure(labelName(index) + " does not read back as " + encoded.data + ": " + read.reason +
                               "; its file was not written");
            }
        }
        if (std::string folderProblem = makeSeriesFolder(path); !folderProblem.empty()) {
            return failure(std::move(folderProblem));
        }
        const ContentWriter content =
            vector ? vectorContent(run_.format, vectorDrawingFor(options, run_.sizeRequest, plan))
                   : pngContent(image_.view(), PngOptions{run_.sizeRequest.resolution()});
        const OutputResult written =
            path == "-" ? writeStandardOutput(content) : writeOutputFile(path, run_.policy, content);
        // A file another run wrote since the check above is one this run may skip too.
        if (!written && written.alreadyExists && options.skipExisting && isRegularFile(path)) {
            outcome.kind = LabelOutcome::Kind::Skipped;
            return outcome;
        }
        if (!written) {
            return failure(written.reason + (written.forceWouldReplace ? " (--force replaces it)" : ""));
        }
        run_.written[index] = written.written;
        run_.wasWritten[index] = 1;
        return outcome;
    }

private:
    static LabelOutcome failure(std::string message) { return {LabelOutcome::Kind::Failed, std::move(message), {}}; }

    // The plan the label was checked with, when it was kept; else planned again.
    [[nodiscard]] LabelPlan planOf(std::uint32_t index, const std::string& text) {
        if (LabelPlan* checked = run_.checked.find(index)) {
            return std::move(*checked);
        }
        return planLabel(labelRequestOf(run_.options, run_.sizeRequest, text));
    }

    // Only an image can have been written by an earlier run: a folder, a FIFO or a link
    // that leads nowhere is no label to skip.
    static bool isRegularFile(const std::string& path) {
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }

    [[nodiscard]] std::string labelName(std::uint32_t index) const {
        const std::string text(run_.plan.texts[index]);
        if (run_.options.batch) {
            return "line " + std::to_string(run_.plan.lines[index]) + " ('" + text + "')";
        }
        return run_.options.count ? "symbol " + std::to_string(index + 1) + " ('" + text + "')" : "'" + text + "'";
    }

    // A series or batch writes into the folder its names lead to, made when missing; a
    // single file goes only where a folder already is.
    [[nodiscard]] std::string makeSeriesFolder(const std::string& path) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if ((!run_.options.count && !run_.options.batch) || path == "-" || folder.empty() || folder == madeFolder_) {
            return {};
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            return "cannot make folder '" + folder.string() + "': " + error.message();
        }
        madeFolder_ = folder;
        return {};
    }

    RunContext& run_;
    RasterImage image_;
    std::filesystem::path madeFolder_;
};

// Draws one symbol, a series of them, each from the text after the one before, or a
// batch of texts from a file. Every name is known, and every size checked, before the
// first file is written; the labels are then drawn on every processor.
class SeriesWriter {
public:
    SeriesWriter(const CliOptions& options, OutputFormat format)
        : options_(options), format_(format), sizeRequest_(sizeRequestOf(options)) {
        policy_.existing = (options.count || options.batch) && !options.force ? ExistingFile::Keep : ExistingFile::Replace;
        policy_.replaceReadOnly = options.force;
    }

    int run() {
        // Before any font is made: fonts keep the rendering they were made with.
        setMonochromeText(options_.monochrome);
        if (const int code = options_.batch ? planBatch() : planSeries(); code != exitSuccess) {
            return code;
        }
        reportXDimension();
        if (const int code = refuseUnreadable(); code != exitSuccess) {
            return code;
        }
        if (plan_.names.size() > 1 && stopSignal() == 0) {
            if (const auto collision = firstNameCollision(plan_.names, folderIgnoresCase)) {
                return failed(collisionMessage(*collision));
            }
        }
        if (const int code = checkFace(); code != exitSuccess) {
            return code;
        }
        return drawAll();
    }

private:
    // Only a symbol that prints its text needs a face. A face the user named is reported
    // as fontconfig answers it.
    int checkFace() {
        if (!findSymbologyRecord(options_.symbology)->printsText || options_.textPlacement == TextPlacement::None) {
            return exitSuccess;
        }
        const FaceReport face = reportFace(options_.fontFace);
        if (face.kind == FaceReport::Kind::None) {
            const std::string lookup = fontLookupProblem();
            return failed(lookup.empty()
                              ? "no font face loads for the printed text; install OCR-B (Debian package fonts-ocr-b)"
                              : "no font face loads for the printed text: " + lookup);
        }
        if (face.kind == FaceReport::Kind::Fallback) {
            say("warning: ", "font '" + options_.fontFace + "' is not installed; text drawn with " + face.family +
                                 " (" + face.file + ")");
        } else if (options_.fontFace != fontFace) {
            say("note: ", "font '" + options_.fontFace + "' drawn with " + face.family + " (" + face.file + ")");
        }
        return exitSuccess;
    }

    [[nodiscard]] bool isRun() const noexcept { return options_.count || options_.batch; }

    int planSeries() {
        const std::uint32_t count = options_.count.value_or(1);
        const bool namedByText = options_.output.find("{text}") != std::string::npos;
        // A complete GTIN starts the series from its data; a wrong check digit stops it,
        // as does a text whose data the symbol would change.
        LabelPlan first = planLabel(labelRequestOf(options_, sizeRequest_, options_.text));
        if (const LabelProblem* refused = refusedProblem(options_, first)) {
            return failed(problemMessage(first, *refused, options_.text) + "; nothing was written");
        }
        std::string text = first.text;
        // The main number counts; the add-on stays on every label.
        const std::string addOn = first.addOn ? "+" + first.addOn->data : std::string();
        checked_.keep(0, std::move(first));
        for (std::uint32_t index = 0; index < count && stopSignal() == 0; ++index) {
            if (index > 0) {
                text = incrementText(text, options_.step, options_.symbology);
            }
            if (std::string problem = sizeProblem(text + addOn, index); !problem.empty()) {
                return failed(problem + "; nothing was written");
            }
            const std::string name =
                options_.output == "-"
                    ? options_.output
                    : seriesFileName(options_.output, namedByText ? textNames_.of(options_.symbology, text) : text,
                                     index, count);
            if (const std::string problem = isRun() ? nameCheck_.problem(name) : std::string(); !problem.empty()) {
                return failed("symbol " + std::to_string(index + 1) + " of the series ('" + text + "'): " + problem +
                              "; nothing was written");
            }
            // The first label is the text as typed, which its kept plan was made from.
            plan_.texts.add(index == 0 ? options_.text : text + addOn);
            plan_.names.add(name);
        }
        return exitSuccess;
    }

    // Every record is judged as --check would, and every name, before anything is drawn:
    // a bad one stops the run, or with --keep-going is left out and listed at the end. A
    // label's {index} is its record's place in the batch whatever was left out, so that
    // a rerun writes each label to the name it had.
    int planBatch() {
        BatchRecords records;
        if (const int code = readRecords(records); code != exitSuccess) {
            return code;
        }
        return nameLabels(records);
    }

    // What the names of a batch's labels are made of, until the number of its records
    // is known.
    struct BatchRecords {
        NameList givenNames;
        NameList textNames;  // what {text} names each label by, when it does
        std::vector<std::uint32_t> indices;
        std::uint32_t count = 0;
    };

    int readRecords(BatchRecords& records) {
        const bool namedByName = options_.output.find("{name}") != std::string::npos;
        const bool namedByText = options_.output.find("{text}") != std::string::npos;
        BatchFile file(*options_.batch, {namedByName || options_.header, options_.header},
                       [] { return stopSignal() != 0; });
        for (BatchLine record; file.next(record);) {
            records.count = record.index + 1;
            LabelPlan plan;
            std::string problem = record.problem.empty() ? lineProblem(record, namedByName, plan) : record.problem;
            if (problem.empty()) {
                problem = sizeProblemOf(plan);
            }
            if (!problem.empty()) {
                if (const int code = badLine(record.lineNumber, problem); code != exitSuccess) {
                    return code;
                }
                continue;
            }
            noteUnreadable(plan, record.text);
            records.textNames.add(namedByText ? textForName(plan) : std::string());
            checked_.keep(static_cast<std::uint32_t>(plan_.texts.size()), std::move(plan));
            // As typed: a label planned again from it is the label checked.
            plan_.texts.add(record.text);
            plan_.lines.push_back(record.lineNumber);
            records.indices.push_back(record.index);
            records.givenNames.add(namedByName ? *record.name : std::string());
        }
        if (stopSignal() != 0) {
            say("", "stopped by " + signalName(stopSignal()) + " while reading the batch; nothing was written");
            return signalExitBase + stopSignal();
        }
        if (const std::string error = file.error(); !error.empty()) {
            return failed(error + "; nothing was written");
        }
        if (plan_.texts.size() == 0) {
            return failed(records.count == 0 ? "the batch has no lines to draw" : "no line of the batch can be drawn");
        }
        return exitSuccess;
    }

    int nameLabels(const BatchRecords& records) {
        const bool namedByText = options_.output.find("{text}") != std::string::npos;
        std::vector<std::uint32_t> kept;
        for (std::size_t label = 0; label < plan_.texts.size(); ++label) {
            const std::string text(plan_.texts[label]);
            const std::string name = batchFileName(
                options_.output, {namedByText ? std::string(records.textNames[label]) : text, records.indices[label],
                                  records.count, records.givenNames[label], plan_.lines[label]});
            if (const std::string problem = nameCheck_.problem(name); !problem.empty()) {
                if (const int code = badLine(plan_.lines[label], problem); code != exitSuccess) {
                    return code;
                }
                continue;
            }
            kept.push_back(static_cast<std::uint32_t>(label));
            plan_.names.add(name);
        }
        return keepLabels(kept);
    }

    // A bad record ends the run before any file, or with --keep-going is listed.
    int badLine(std::uint32_t lineNumber, const std::string& problem) {
        const std::string message = "line " + std::to_string(lineNumber) + ": " + problem;
        if (!options_.keepGoing) {
            return failed(message + "; nothing was written");
        }
        plan_.badLines.push_back(message);
        return exitSuccess;
    }

    // Only the labels whose names passed stay in the plan, and so their checked plans;
    // label 0's is needed before drawing, planned again when it was not kept.
    int keepLabels(const std::vector<std::uint32_t>& kept) {
        if (kept.size() == plan_.texts.size()) {
            return exitSuccess;
        }
        if (kept.empty()) {
            return failed("no line of the batch can be drawn");
        }
        NameList texts;
        std::vector<std::uint32_t> lines;
        for (const std::uint32_t label : kept) {
            texts.add(plan_.texts[label]);
            lines.push_back(plan_.lines[label]);
        }
        plan_.texts = std::move(texts);
        plan_.lines = std::move(lines);
        checked_.renumber(kept);
        if (checked_.find(0) == nullptr) {
            checked_.keep(0, planLabel(labelRequestOf(options_, sizeRequest_, std::string(plan_.texts[0]))));
        }
        return exitSuccess;
    }

    // Why a batch line cannot be drawn; empty when it can.
    std::string lineProblem(const BatchLine& line, bool namedByName, LabelPlan& plan) {
        plan = planLabel(labelRequestOf(options_, sizeRequest_, line.text));
        if (const LabelProblem* refused = refusedProblem(options_, plan)) {
            // The line's number says which text is meant.
            return refused->kind == LabelProblemKind::CheckDigitMismatch ? describeLabelProblem(plan, *refused)
                                                                           : problemMessage(plan, *refused, line.text);
        }
        if (namedByName && line.name.value_or("").empty()) {
            return "no name for {name} in the file name (give one after a tab or a comma)";
        }
        return {};
    }

    // What {text} names a label by: its main symbol's text, without the add-on.
    [[nodiscard]] std::string textForName(const LabelPlan& plan) const {
        return options_.bookNumber ? plan.text : encodedText(plan);
    }

    // --verify of a symbol the reader never reads is refused before anything is drawn.
    // It is judged on the plans the run is checked with, the earliest refusal kept.
    void noteUnreadable(const LabelPlan& plan, const std::string& text) {
        if (!options_.verify || unreadable_) {
            return;
        }
        const EncodedSymbol encoded = plan.symbol.value_or(EncodedSymbol{});
        if (std::optional<std::string> refusal = readBackUnsupported(options_.symbology, encoded)) {
            unreadable_ = "--verify cannot check '" + text + "': " + *refusal + "; nothing was drawn";
        }
    }

    int refuseUnreadable() {
        if (!unreadable_) {
            return exitSuccess;
        }
        say("error: ", *unreadable_);
        return exitUsage;
    }

    int drawAll() {
        const auto count = static_cast<std::uint32_t>(plan_.texts.size());
        RunContext context{options_,         format_, sizeRequest_, plan_, checked_, policy_,
                           std::vector<FileIdentity>(count), std::vector<std::uint8_t>(count)};
        ProgressBar progress(count);
        progress_ = &progress;
        std::uint32_t done = 0;
        std::map<std::uint32_t, std::string> failures;
        LabelRunOptions runOptions{count, threadsForRun(count, options_.jobs), options_.keepGoing,
                                   [] { return stopSignal() != 0; }};
        const LabelRunSummary summary = runLabels(
            runOptions, [&context] { return std::make_unique<LabelFileMaker>(context); },
            [&](std::uint32_t index, const LabelOutcome& outcome) {
                for (const std::string& note : outcome.notes) {
                    say("warning: ", note);
                }
                if (outcome.kind == LabelOutcome::Kind::Failed && stopSignal() == 0) {
                    failures.emplace(index, outcome.message);
                }
                progress.show(++done);
            });
        progress.endLine();
        progress_ = nullptr;
        if (summary.threads < runOptions.threads) {
            say("warning: ", "only " + std::to_string(summary.threads) + " of " + std::to_string(runOptions.threads) +
                                 " threads could start; drew with " + std::to_string(summary.threads));
        }
        const std::string summaryText = writtenSummary(context, summary.skipped);
        if (summary.stopped || stopSignal() != 0) {
            return stopped(summaryText);
        }
        if (options_.keepGoing) {
            return keptGoing(failures, summaryText);
        }
        if (!failures.empty()) {
            return failed(failures.begin()->second + (isRun() ? "; " + summaryText : ""));
        }
        if (isRun()) {
            say("", summaryText);
        }
        return exitSuccess;
    }

    // Lists what a run that kept going left out, after what it wrote.
    int keptGoing(const std::map<std::uint32_t, std::string>& failures, const std::string& summaryText) {
        std::vector<std::string> left = plan_.badLines;
        for (const auto& [index, message] : failures) {
            left.push_back(message);
        }
        say("", summaryText);
        if (left.empty()) {
            return exitSuccess;
        }
        say("error: ", std::to_string(left.size()) + (left.size() == 1 ? " line was" : " lines were") +
                           " not written:");
        for (const std::string& message : left) {
            say("  ", message);
        }
        return exitFailure;
    }

    // A series' texts differ in length only now and then: each new length is planned,
    // the first from the plan the series starts from, and its plan kept for drawing.
    [[nodiscard]] std::string sizeProblem(const std::string& text, std::uint32_t index) {
        if (checkedLength_ == text.size()) {
            return {};
        }
        LabelPlan planned;
        if (index > 0) {
            planned = planLabel(labelRequestOf(options_, sizeRequest_, text));
        }
        const LabelPlan& plan = index == 0 ? firstPlan() : planned;
        noteUnreadable(plan, text);
        textNames_.learn(plan);
        std::string problem = sizeProblemOf(plan);
        if (problem.empty()) {
            checkedLength_ = text.size();
            if (index > 0) {
                checked_.keep(index, std::move(planned));
            }
            return {};
        }
        if (options_.count.value_or(1) > 1) {
            problem = "symbol " + std::to_string(index + 1) + " of the series ('" + text + "'): " + problem;
        }
        return problem;
    }

    // Vector documents hold no image; their writer refuses what lies beyond its
    // coordinates.
    [[nodiscard]] std::string sizeProblemOf(const LabelPlan& plan) {
        for (const LabelProblem& problem : plan.problems) {
            if (problem.kind == LabelProblemKind::NoSymbol || problem.kind == LabelProblemKind::XDimensionTooLarge ||
                problem.kind == LabelProblemKind::HeightTooLarge) {
                return describeLabelProblem(plan, problem);
            }
        }
        noteEnlargement(plan.drawing.requested, plan.drawing.drawing);
        const LabelProblem* tooLarge = nullptr;
        for (const LabelProblem& problem : plan.problems) {
            if (problem.kind == LabelProblemKind::ImageTooLarge) {
                tooLarge = &problem;
            }
        }
        if (tooLarge == nullptr || format_ != OutputFormat::Png) {
            return {};
        }
        std::string problem = describeLabelProblem(plan, *tooLarge);
        if (const std::string advice = largestSizeThatWorks(plan); !advice.empty()) {
            problem += "; " + advice;
        }
        return problem;
    }

    [[nodiscard]] std::string collisionMessage(const NameCollision& collision) const {
        const std::string first(plan_.names[collision.first]);
        const std::string second(plan_.names[collision.second]);
        const std::string what = options_.batch ? "lines " + std::to_string(plan_.lines[collision.first]) + " and " +
                                                      std::to_string(plan_.lines[collision.second]) + " of the batch"
                                                : "symbols " + std::to_string(collision.first + 1) + " and " +
                                                      std::to_string(collision.second + 1) + " of the series";
        std::string message = what + " would both be written to '" + first + "'";
        if (second != first) {
            message += " (as '" + second + "': this file system ignores letter case)";
        }
        return message + "; nothing was written";
    }

    // Once a run: the X dimension as drawn, where it has a size on paper.
    void reportXDimension() {
        if (plan_.texts.size() == 0) {
            return;
        }
        const LabelPlan& first = firstPlan();
        if (!first.paintable()) {
            return;
        }
        XDimensionReport report;
        if (format_ != OutputFormat::Png) {
            const LabelPlan page = vectorPlan(labelRequestOf(options_, sizeRequest_, first.text), first);
            report = describeXDimension(options_.symbology, *page.xDimension);
        } else if (first.xDimension) {
            report = describeXDimension(options_.symbology, *first.xDimension, first.drawing.moduleWidth * first.drawing.unitsPerModule,
                                        *first.dotsPerInch);
        } else {
            return;
        }
        say("", report.line);
        if (!report.warning.empty()) {
            say("warning: ", report.warning);
        }
        // A vector page draws the X dimension asked for at any height.
        if (format_ == OutputFormat::Png) {
            if (const std::string notKept = xDimensionNotKept(first.symbology, sizeRequest_, first.drawing);
                !notKept.empty()) {
                say("warning: ", notKept);
            }
        }
    }

    // Label 0's plan, which a run keeps from its check until it is drawn.
    [[nodiscard]] const LabelPlan& firstPlan() { return *checked_.find(0); }

    void noteEnlargement(DrawingSize requested, DrawingSize drawing) {
        if (drawing != requested && !sizeNoted_) {
            sizeNoted_ = true;
            say("note: ",
                "size " + sizeText(requested) + " is too small for this symbol; drawn at " + sizeText(drawing));
        }
    }

    void say(std::string_view kind, const std::string& message) {
        if (progress_ != nullptr) {
            progress_->endLine();
        }
        tellUser(kind, message);
    }

    int failed(const std::string& message) {
        say("error: ", message);
        return exitFailure;
    }

    int stopped(const std::string& summaryText) {
        say("", "stopped by " + signalName(stopSignal()) + "; " + summaryText);
        return signalExitBase + stopSignal();
    }

    // Files written that still stand: a later file may have replaced an earlier one
    // through another name (a link, or a name the file system takes for the same).
    [[nodiscard]] std::size_t filesStanding(const RunContext& context) const {
        std::vector<std::pair<dev_t, ino_t>> standing;
        for (std::size_t index = 0; index < context.written.size(); ++index) {
            if (context.wasWritten[index] == 0) {
                continue;
            }
            const FileIdentity& identity = context.written[index];
            const std::string path(plan_.names[index]);
            if (path == "-" || identityOf(path) == identity) {
                standing.emplace_back(identity.device, identity.inode);
            }
        }
        std::sort(standing.begin(), standing.end());
        return static_cast<std::size_t>(std::unique(standing.begin(), standing.end()) - standing.begin());
    }

    // The folder is the one the run's names lead to, whether or not a file got there.
    [[nodiscard]] std::string writtenSummary(const RunContext& context, std::uint32_t skipped) const {
        const std::size_t files = filesStanding(context);
        const std::string folder =
            plan_.names.size() == 0 ? std::string() : std::filesystem::path(plan_.names[0]).parent_path().string();
        std::string summary = std::to_string(files) + (files == 1 ? " file" : " files") + " written to " +
                              (folder.empty() ? "." : folder);
        if (skipped > 0) {
            summary += ", " + std::to_string(skipped) + " skipped as already there";
        }
        return summary;
    }

    const CliOptions& options_;
    OutputFormat format_;
    SizeRequest sizeRequest_;
    OutputPolicy policy_;
    RunPlan plan_;
    CheckedPlans checked_;
    RunNameCheck nameCheck_;
    std::size_t checkedLength_ = std::string::npos;
    std::optional<std::string> unreadable_;  // why --verify cannot check the run
    SeriesTextNames textNames_;
    bool sizeNoted_ = false;
    ProgressBar* progress_ = nullptr;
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
            writeToStandardOutput(versionText());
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
    // The library keeps its messages to itself; the tool's user reads them here.
    setMessageBoxHandler(
        [](void*, std::string_view message) {
            writeToStandardError(message);
            writeToStandardError("\n");
        },
        nullptr);
    catchEndingSignals();
    // The library keeps nothing between processes unless asked; the tool's later runs
    // open their face without loading fontconfig.
    setFontCacheFolder(defaultFontCacheFolder());
    const int code = runAction(argc, argv);
    // The process ends without taking its objects apart (see main).
    keepRenderedGlyphs();
    const bool delivered = everythingDelivered();
    if (stopSignal() != 0) {
        return signalExitBase + stopSignal();
    }
    return code == exitSuccess && !delivered ? exitFailure : code;
}

}  // namespace
}  // namespace barcode

int main(int argc, char** argv) {
    const int code = barcode::run(argc, argv);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers check at exit, for leaks among others.
    return code;
#else
    // run has delivered every byte and checked standard output; what the process still
    // holds (fonts, the compressor, the libraries' own state) the system takes back at
    // once, without a tenth of a millisecond of taking it apart first.
    std::_Exit(code);
#endif
}
