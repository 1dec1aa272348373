/*
 * Runs zbarimg and ZXingReader as child processes to read barcode images, and draws the PNGs they
 * are given. Each decode function builds an argument list, passes it to runCommand and gives
 * nullopt on a non-zero exit status before it looks at the output. runCommand puts the child's two
 * output streams on pipes, drains both to their end and only then reaps the child. renderToPng
 * writes into a scratch folder owned by the object it returns, so the image lasts as long as that
 * object.
 */
#include "support/Decoders.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "OutputFile.h"
#include "SymbolImage.h"
#include "SymbolLayout.h"
#include "catalogue/SymbologyRecord.h"
#include "platform/FileDescriptor.h"
#include "renderer/BarcodeRenderer.h"

extern char** environ;

namespace barcode::testing {
namespace {

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

std::optional<Pipe> makePipe() {
    std::array<int, 2> fds{};
    // Close-on-exec keeps the pipe descriptors themselves out of the spawned program. The copies
    // that dup2 makes on standard output and error do not carry the flag, so they survive the
    // exec.
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// Ties the file actions to a scope, so every return from runCommand destroys them. Copying is
// deleted because two owners would destroy the same object twice.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    [[nodiscard]] posix_spawn_file_actions_t* get() noexcept { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// Reads both pipes together, so that a child filling one of them never waits on us.
void drain(FileDescriptor& out, FileDescriptor& err, CommandResult& result) {
    std::array<pollfd, 2> fds = {pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    std::array<std::string*, 2> sinks = {&result.out, &result.err};
    // Counts the pipes that have not reached their end yet.
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll skips entries with a negative descriptor and reports no events for them, so a
            // finished pipe stays quiet. Any event counts, not just POLLIN, because a hang-up
            // without data still needs the read that returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 65536> buffer{};
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Gives the child's own exit status, or -1 when a signal ended it or waitpid failed.
int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A final newline adds no empty entry: "a\nb\n" gives "a" and "b", as start reaches text.size()
// after the second newline. Empty lines in between are kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// zbarimg prints one "FORMAT:data" line per symbol.
std::optional<DecodedSymbol> parseZbarLine(const std::string& line) {
    // Only the first colon separates, so data with colons stays whole: "X:a:b" gives "X" and
    // "a:b".
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    return DecodedSymbol{line.substr(0, colon), line.substr(colon + 1)};
}

// ZXingReader -1 prints `FILE FORMAT "data"` per symbol, or `FILE None`.
std::optional<DecodedSymbol> parseZxingLine(const std::string& line, const std::string& file) {
    // The whole path is matched rather than cut at the first space, as the path may hold spaces
    // itself.
    if (!line.starts_with(file + " ")) {
        return std::nullopt;
    }
    const std::string rest = line.substr(file.size() + 1);
    const auto space = rest.find(' ');
    // The least that passes is a space and two separate quotes, which is why space + 3 characters
    // are needed; a lone quote cannot serve as both.
    if (space == std::string::npos || rest.size() < space + 3 || rest[space + 1] != '"' || rest.back() != '"') {
        return std::nullopt;
    }
    // For `ITF "12"` space is 3 and the size 8, so the text is the 8 - 3 - 3 = 2 characters from
    // index 5.
    return DecodedSymbol{rest.substr(0, space), rest.substr(space + 2, rest.size() - space - 3)};
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    auto out = makePipe();
    auto err = makePipe();
    if (argv.empty() || !out || !err) {
        result.err = "cannot set up the command";
        return result;
    }
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out->writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err->writeEnd.get(), STDERR_FILENO);
    std::vector<char*> arguments;
    for (const auto& argument : argv) {
        // The pointers borrow from argv, which outlives the spawn. The cast only satisfies the C
        // signature.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (const int error = posix_spawnp(&pid, arguments[0], actions.get(), nullptr, arguments.data(), environ);
        error != 0) {
        result.err = "cannot start " + argv[0] + ": " + std::strerror(error);
        return result;
    }
    // The parent's write ends must be closed before draining. While they stay open neither pipe
    // reports its end, and drain would wait forever.
    out->writeEnd.reset();
    err->writeEnd.reset();
    drain(out->readEnd, err->readEnd, result);
    // Waiting comes after draining, since a child blocked on a full pipe would never exit.
    result.exitCode = waitForExit(pid);
    return result;
}

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "barcode-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

// Emptying the source explicitly leaves one owner; otherwise both destructors could remove the
// folder.
ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ScratchDirectory::~ScratchDirectory() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::optional<DecodedSymbol> decodeWithZbar(const std::filesystem::path& png, int itfMinimumLength) {
    const CommandResult run = runCommand({"zbarimg", "--nodbus", "-q", "-Supca.enable", "-Supce.enable",
                                          "-Si25.enable", "-Scode39.enable", "-Scodabar.enable",
                                          "-Si25.min-len=" + std::to_string(itfMinimumLength), png.string()});
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    for (const auto& line : lines(run.out)) {
        if (auto symbol = parseZbarLine(line)) {
            return symbol;
        }
    }
    return std::nullopt;
}

std::optional<DecodedSymbol> decodeWithZxing(const std::filesystem::path& png) {
    const CommandResult run = runCommand({"ZXingReader", "-1", png.string()});
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    for (const auto& line : lines(run.out)) {
        if (auto symbol = parseZxingLine(line, png.string())) {
            return symbol;
        }
    }
    return std::nullopt;
}

std::optional<std::string> decodeQrBytesWithZbar(const std::filesystem::path& png) {
    const CommandResult run =
        runCommand({"zbarimg", "--nodbus", "-q", "--raw", "-Sbinary", "-Sdisable", "-Sqrcode.enable", png.string()});
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    return run.out;
}

std::optional<std::string> decodeQrBytesWithZxing(const std::filesystem::path& png, bool pure) {
    std::vector<std::string> argv = {"ZXingReader", "-bytes", "-format", "QRCode"};
    if (pure) {
        argv.emplace_back("-ispure");
    }
    argv.push_back(png.string());
    const CommandResult run = runCommand(argv);
    // The reader prints nothing when it finds nothing, and no QR Code holds an empty text.
    if (run.exitCode != 0 || run.out.empty()) {
        return std::nullopt;
    }
    return run.out;
}

RenderedPng renderToPng(std::int32_t symbology, const std::string& text, std::int32_t moduleWidth,
                        std::int32_t marginModules) {
    SymbolRequest request;
    request.symbology = symbology;
    request.text = text;
    request.drawing = drawingSizeForModule(symbology, text, moduleWidth);
    BarcodeRenderer renderer;
    // A drawing that follows its characters' widths (Codabar) is sized for this text's
    // symbol rather than the widest of its length, so that it is drawn at moduleWidth.
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (const auto encoded = renderer.encodedSymbol(symbology, text); encoded && record->drawingModules.atMost) {
        request.drawing.width = record->drawingModules.modulesFor(text.size(), encoded->modules.size()) * moduleWidth;
    }
    // Modules become pixels here: 10 modules at 2 pixels each make a margin of 20.
    request.margin = marginModules * moduleWidth;
    RenderedPng png;
    if (!imageSizeProblem(request.drawing, request.margin).empty()) {
        return png;
    }
    RenderedSymbol symbol = renderSymbol(renderer, request);
    const auto file = png.folder_ / "symbol.png";
    // file_ is set only after a successful write, so an empty path also tells the caller about a
    // failure here.
    if (writePngFile(file.string(), symbol.image.view())) {
        png.file_ = file;
    }
    return png;
}

}  // namespace barcode::testing
