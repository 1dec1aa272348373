/*
 * Measures the filled rectangles in SVG and PDF documents, in millimetres from the top left of the
 * page, so that both formats can be checked against the same expectations. For SVG, parseXml
 * builds an element tree that SvgWalker descends; for PDF, pdfObjects gathers and inflates the
 * objects, and PdfRunner plays the content of a page while tracking transform and fill. Both add
 * boxes, images and curved fills to a DocumentShapes that their caller owns. moduleGrid then takes
 * such boxes and tells how far the bars of one colour stray from a grid of modules. The parsers
 * cover the forms that cairo writes, not the whole of either format.
 */
#include "support/VectorFiles.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string_view>

namespace barcode::testing {
namespace {

// A point is 1/72 inch and an inch 25.4 mm, so 72 points make 25.4 mm.
constexpr double millimetresPerPoint = 25.4 / 72.0;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    // This transform applied after inner.
    [[nodiscard]] Affine after(const Affine& inner) const noexcept {
        // A point passes through inner first, then through this. Doubling after a shift by 3 gives
        // a = 2 and e = 2 * 3 = 6, so x = 1 lands on 8, which is (1 + 3) * 2.
        return {a * inner.a + c * inner.b,       b * inner.a + d * inner.b,       a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,       a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
    [[nodiscard]] double x(double px, double py) const noexcept { return a * px + c * py + e; }
    [[nodiscard]] double y(double px, double py) const noexcept { return b * px + d * py + f; }
};

// transformedBox keeps left <= right and top <= bottom by value. In PDF units, where y grows
// upwards, top is therefore the edge lower on the page, and PdfRunner::fill swaps the two when it
// flips y.
struct Box {
    double left, top, right, bottom;
};

// The box that rectangle (x0, y0)-(x1, y1) covers under transform, which must neither
// rotate nor skew.
std::optional<Box> transformedBox(const Affine& transform, double x0, double y0, double x1, double y1) {
    if (transform.b != 0.0 || transform.c != 0.0) {
        return std::nullopt;
    }
    // A negative scale is allowed and swaps the corners, which is why min and max follow. With d =
    // -1 and f = 100, the y range 10 to 30 becomes 90 and 70, stored as 70 to 90.
    const double xa = transform.x(x0, y0), xb = transform.x(x1, y1);
    const double ya = transform.y(x0, y0), yb = transform.y(x1, y1);
    return Box{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

std::optional<double> number(std::string_view text) {
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are dropped first.
    // Text after the number is ignored, which lets channel() pass "50%" and get 50.
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

// Every number in text, whatever separates them.
std::vector<double> numbers(std::string_view text) {
    std::vector<double> found;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A minus sign that does not follow an 'e' starts a new number, so "10-5" yields 10 and
        // -5, while "1e-3" stays one number.
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            std::size_t end = i + 1;
            while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' ||
                                         text[end] == 'e' || (text[end] == '-' && text[end - 1] == 'e'))) {
                ++end;
            }
            if (const auto value = number(text.substr(i, end - i))) {
                found.push_back(*value);
            }
            // The scan moves on even when the token was no number, such as a lone '-', so the loop
            // always advances.
            i = end;
        } else {
            ++i;
        }
    }
    return found;
}

// --- SVG --------------------------------------------------------------------------

struct Element {
    std::string name;
    // std::less<> lets attribute() look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> attributes;
    std::vector<Element> children;

    [[nodiscard]] std::string attribute(std::string_view key) const {
        // A missing attribute and an empty one look the same to callers.
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string{} : found->second;
    }
};

void parseAttributes(std::string_view text, Element& element) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t equals = text.find('=', i);
        if (equals == std::string_view::npos || equals + 1 >= text.size()) {
            return;
        }
        // The value ends at the same quote character that opened it, so either kind of quote works
        // and the other may appear inside. Values are kept as written, with entities left
        // undecoded.
        const char quote = text[equals + 1];
        const std::size_t close = text.find(quote, equals + 2);
        if (close == std::string_view::npos) {
            return;
        }
        std::string_view key = text.substr(i, equals - i);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) {
            key.remove_prefix(1);
        }
        // emplace keeps the first value when a key is repeated.
        element.attributes.emplace(std::string(key), std::string(text.substr(equals + 2, close - equals - 2)));
        i = close + 1;
    }
}

// Elements and attributes only: enough for what cairo writes.
std::optional<Element> parseXml(const std::string& text) {
    Element document;
    // The stack holds the chain of elements not yet closed, above a nameless document node. The
    // pointers stay valid although the children vectors grow: an element is added only to the
    // innermost open one, whose earlier children are already closed and off the stack.
    std::vector<Element*> open{&document};
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        // Comments are handled before tags, since a comment may contain '>' and would otherwise
        // end too soon.
        if (text.compare(i, 4, "<!--") == 0) {
            i = text.find("-->", i);
            if (i == std::string::npos) {
                return std::nullopt;
            }
            continue;
        }
        const std::size_t end = text.find('>', i);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        std::string_view tag(text.data() + i + 1, end - i - 1);
        i = end + 1;
        if (tag.starts_with('?') || tag.starts_with('!')) {
            continue;
        }
        if (tag.starts_with('/')) {
            // With just the document node left, a closing tag has nothing to close. Its name is
            // not compared with that of the element it closes.
            if (open.size() < 2) {
                return std::nullopt;
            }
            open.pop_back();
            continue;
        }
        const bool selfClosing = tag.ends_with('/');
        if (selfClosing) {
            tag.remove_suffix(1);
        }
        Element element;
        // A tag without attributes has no space, and min turns npos into the tag's length, so the
        // whole tag becomes the name.
        const std::size_t nameEnd = std::min(tag.find_first_of(" \t\r\n"), tag.size());
        element.name = std::string(tag.substr(0, nameEnd));
        parseAttributes(tag.substr(nameEnd), element);
        open.back()->children.push_back(std::move(element));
        if (!selfClosing) {
            open.push_back(&open.back()->children.back());
        }
    }
    // Just the document node may remain open, and it must hold exactly one root, so truncated or
    // empty text is refused.
    if (open.size() != 1 || document.children.size() != 1) {
        return std::nullopt;
    }
    return std::move(document.children.front());
}

std::uint32_t unitChannel(double value) {
    // Clamping comes before rounding, so the result fits in eight bits: 0.5 gives 127.5, rounded
    // to 128.
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

std::uint32_t channel(std::string_view text) {
    const std::optional<double> value = number(text);
    if (!value) {
        return 0;
    }
    // Both notations of rgb() are read: "50%" becomes 127.5 and then 128, while "200" stays 200.
    // Values out of range are clamped so that they cannot spill into the neighbouring channel.
    const double scaled = text.ends_with('%') ? *value * 255.0 / 100.0 : *value;
    return static_cast<std::uint32_t>(std::lround(std::clamp(scaled, 0.0, 255.0)));
}

// The fill of an element, 0xRRGGBB; nullopt for no fill.
std::optional<std::uint32_t> svgFill(const Element& element) {
    std::string fill = element.attribute("fill");
    const std::string style = element.attribute("style");
    // As in CSS, a fill in the style wins over the attribute. The colon keeps "fill-rule:" and
    // "fill-opacity:" from matching. When no ';' follows, the count is huge and substr stops at
    // the end of the style.
    if (const std::size_t at = style.find("fill:"); at != std::string::npos) {
        fill = style.substr(at + 5, style.find(';', at) - at - 5);
    }
    if (fill == "none") {
        return std::nullopt;
    }
    if (fill.starts_with("rgb(")) {
        std::uint32_t color = 0;
        std::stringstream parts(fill.substr(4, fill.find(')') - 4));
        std::string part;
        while (std::getline(parts, part, ',')) {
            // Channels shift in from the right, so "rgb(100%,0%,0%)" goes through 0xFF and 0xFF00
            // to 0xFF0000.
            color = color << 8 | channel(part);
        }
        return color;
    }
    if (fill.starts_with('#') && fill.size() == 7) {
        return static_cast<std::uint32_t>(std::stoul(fill.substr(1), nullptr, 16));
    }
    return 0;  // the default fill is black
}

struct PathShape {
    bool curved = false;
    std::optional<Box> rectangle;  // set when the path is one axis-aligned rectangle
};

PathShape svgPathShape(const std::string& d) {
    PathShape shape;
    std::string commands;
    for (const char c : d) {
        // An 'e' belongs to an exponent as in "1e-5", not to a command.
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e') {
            commands.push_back(c);
        }
    }
    shape.curved = commands.find_first_of("CcQqSsTtAa") != std::string::npos;
    // Four corners and a close are accepted, with or without a final moveto, which draws nothing.
    // Relative commands, and H or V, leave the rectangle unset, because the points below are read
    // as absolute x, y pairs.
    if (shape.curved || (commands != "MLLLZ" && commands != "MLLLZM")) {
        return shape;
    }
    const std::vector<double> points = numbers(d);
    // A trailing moveto adds a ninth and tenth number; the corners are the first eight.
    if (points.size() < 8) {
        return shape;
    }
    const double xs[] = {points[0], points[2], points[4], points[6]};
    const double ys[] = {points[1], points[3], points[5], points[7]};
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        // Each side, the closing one from corner 3 to corner 0 included, must keep x or y
        // unchanged. (0,0) (10,0) (10,5) (0,5) passes; moving the third corner to (11,5) makes the
        // second side slanted, and the path is no rectangle.
        if (xs[i] != xs[next] && ys[i] != ys[next]) {
            return shape;
        }
    }
    shape.rectangle = Box{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                          *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)};
    return shape;
}

// The shapes of a document drawn in one coordinate system, as cairo writes what it
// draws in the units of its page. A transform or a use of a definition would move shapes
// this does not follow, so either makes the walk fail rather than measure wrongly.
class SvgWalker {
public:
    SvgWalker(double millimetresPerUnit, DocumentShapes& shapes)
        : millimetresPerUnit_(millimetresPerUnit), shapes_(shapes) {}

    [[nodiscard]] bool walk(const Element& element) {
        // The content of these elements is not painted where it stands, so it is skipped without
        // failing the walk.
        if (element.name == "defs" || element.name == "clipPath" || element.name == "mask") {
            return true;
        }
        if (element.name == "use" || !element.attribute("transform").empty()) {
            return false;
        }
        if (element.name == "image") {
            ++shapes_.images;
        } else if (element.name == "rect") {
            addBox(element, number(element.attribute("x")).value_or(0.0), number(element.attribute("y")).value_or(0.0),
                   number(element.attribute("width")).value_or(0.0), number(element.attribute("height")).value_or(0.0));
        } else if (element.name == "path") {
            addPath(element);
        }
        // The first child that fails ends the walk, leaving shapes_ partly filled; svgShapes then
        // discards it.
        return std::all_of(element.children.begin(), element.children.end(),
                           [this](const Element& child) { return walk(child); });
    }

private:
    void addBox(const Element& element, double x, double y, double width, double height) {
        if (const std::optional<std::uint32_t> fill = svgFill(element)) {
            const double k = millimetresPerUnit_;
            shapes_.boxes.push_back({x * k, y * k, (x + width) * k, (y + height) * k, *fill});
        }
    }

    void addPath(const Element& element) {
        const PathShape shape = svgPathShape(element.attribute("d"));
        // An unfilled path, such as a stroked outline, counts neither as a box nor as a curved
        // fill.
        if (!svgFill(element)) {
            return;
        }
        if (shape.curved) {
            ++shapes_.curvedFills;
        } else if (const auto& r = shape.rectangle) {
            addBox(element, r->left, r->top, r->right - r->left, r->bottom - r->top);
        }
    }

    double millimetresPerUnit_;
    DocumentShapes& shapes_;
};

std::optional<double> millimetres(const std::string& length) {
    // A length in another unit, or without one, is refused, since the scale of the page is worked
    // out from this number.
    if (!length.ends_with("mm")) {
        return std::nullopt;
    }
    return number(length.substr(0, length.size() - 2));
}

// --- PDF --------------------------------------------------------------------------

struct PdfObject {
    std::string dictionary;
    std::string stream;
};

std::optional<std::string> inflated(const std::string& data) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    int status = Z_OK;
    // inflate returns Z_OK while there is more to do, and zs remembers its place in the input
    // between rounds. Truncated data ends the loop with an error status and yields nullopt. Bytes
    // after the end of the compressed data are ignored, which matters because pdfObjects may pass
    // the line break before "endstream" along.
    while (status == Z_OK) {
        char buffer[16384];
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        status = inflate(&zs, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so just the bytes written in this round are
        // appended.
        out.append(buffer, sizeof buffer - zs.avail_out);
    }
    inflateEnd(&zs);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The object number of an "N G obj" header whose keyword starts at keyword.
std::optional<int> objectNumberBefore(const std::string& pdf, std::size_t keyword) {
    std::size_t i = keyword;
    const auto skip = [&](auto test) {
        const std::size_t end = i;
        while (i > 0 && test(pdf[i - 1])) {
            --i;
        }
        return end - i;
    };
    // Walks backwards from the keyword: space, generation, space, then the object number, so "12 0
    // obj" gives 12. The "obj" inside "endobj" has no space before it and is turned down here,
    // which lets pdfObjects search for plain "obj".
    if (skip(isSpace) == 0 || skip(isDigit) == 0 || skip(isSpace) == 0) {
        return std::nullopt;
    }
    const std::size_t end = i;
    if (skip(isDigit) == 0) {
        return std::nullopt;
    }
    return std::stoi(pdf.substr(i, end - i));
}

std::map<int, PdfObject> pdfObjects(const std::string& pdf) {
    std::map<int, PdfObject> objects;
    std::size_t from = 0;
    while ((from = pdf.find("obj", from)) != std::string::npos) {
        const std::optional<int> number = objectNumberBefore(pdf, from);
        const std::size_t start = from + 3;
        from = start;
        if (!number || (start < pdf.size() && !isSpace(pdf[start]) && pdf[start] != '<')) {
            continue;
        }
        const std::size_t end = pdf.find("endobj", start);
        if (end == std::string::npos) {
            break;
        }
        PdfObject object;
        const std::size_t streamAt = pdf.find("stream", start);
        // A "stream" beyond this object's "endobj" belongs to a later object.
        if (streamAt != std::string::npos && streamAt < end) {
            object.dictionary = pdf.substr(start, streamAt - start);
            std::size_t data = streamAt + 6;
            // The keyword is followed by CR LF or by a single LF, and neither is part of the data.
            data += pdf.compare(data, 2, "\r\n") == 0 ? 2 : 1;
            const std::size_t dataEnd = pdf.find("endstream", data);
            if (dataEnd == std::string::npos) {
                break;
            }
            std::string raw = pdf.substr(data, dataEnd - data);
            if (object.dictionary.find("/FlateDecode") != std::string::npos) {
                raw = inflated(raw).value_or(std::string{});
            }
            object.stream = std::move(raw);
            // Searched anew from the end of the data, because compressed bytes may happen to
            // contain "endobj".
            from = pdf.find("endobj", dataEnd);
            if (from == std::string::npos) {
                break;
            }
        } else {
            object.dictionary = pdf.substr(start, end - start);
            from = end;
        }
        // In both branches from stands at "endobj"; this steps over its six letters.
        from += 6;
        // A later object with the same number replaces the earlier one, as in a PDF with appended
        // updates.
        objects[*number] = std::move(object);
    }
    return objects;
}

// What follows the first key in a dictionary, past the spaces after it; empty when the
// key is not there.
std::string_view valueAfter(std::string_view dictionary, std::string_view key) {
    const std::size_t at = dictionary.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    std::string_view value = dictionary.substr(at + key.size());
    while (!value.empty() && isSpace(value.front())) {
        value.remove_prefix(1);
    }
    return value;
}

// Whitespace-separated words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) {
            ++i;
        }
        if (i > start) {
            found.push_back(text.substr(start, i - start));
        }
    }
    return found;
}

// The object number of an indirect reference "N G R" held by key.
std::optional<int> reference(std::string_view dictionary, std::string_view key) {
    // The three words of a reference fit in 32 characters, so the rest of the dictionary need not
    // be split. An array such as "[5 0 R]" is not taken for a reference.
    const std::vector<std::string_view> parts = words(valueAfter(dictionary, key).substr(0, 32));
    if (parts.size() < 3 || parts[2] != "R") {
        return std::nullopt;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), number);
    return error == std::errc{} && end == parts[0].data() + parts[0].size() ? std::optional<int>(number)
                                                                            : std::nullopt;
}

std::vector<double> arrayOf(std::string_view dictionary, std::string_view key) {
    const std::string_view value = valueAfter(dictionary, key);
    if (!value.starts_with('[')) {
        return {};
    }
    // The count leaves out both brackets: in "[0 0 10 20]" the ']' is at 10, so nine characters
    // are taken from index 1.
    return numbers(value.substr(1, value.find(']') - 1));
}

bool isPage(std::string_view dictionary) {
    const std::string_view type = valueAfter(dictionary, "/Type");
    // The character after "/Page" tells a page from the page tree node "/Pages".
    return type.starts_with("/Page") && (type.size() == 5 || !std::isalnum(static_cast<unsigned char>(type[5])));
}

// Plays a content stream: numbers pile up as operands until an operator uses them. It holds
// references to the objects and the shapes, so both must outlive it.
class PdfRunner {
public:
    PdfRunner(const std::map<int, PdfObject>& objects, double pageHeight, DocumentShapes& shapes)
        : objects_(objects), pageHeight_(pageHeight), shapes_(shapes) {
        // Resource names are unique across the document as cairo writes it:
        // "/XObject << /x6 6 0 R /x9 9 0 R >>".
        for (const auto& entry : objects) {
            const std::string_view list = valueAfter(entry.second.dictionary, "/XObject");
            if (!list.starts_with("<<")) {
                continue;
            }
            const std::vector<std::string_view> parts = words(list.substr(2, list.find(">>") - 2));
            for (std::size_t i = 0; i + 3 < parts.size() && parts[i + 3] == "R"; i += 4) {
                if (parts[i].starts_with('/')) {
                    // The slash is dropped because run() also stores names without it, so "/x6 6 0
                    // R" is filed as x6 with object 6.
                    xobjects_[std::string(parts[i].substr(1))] = std::stoi(std::string(parts[i + 1]));
                }
            }
        }
    }

    void run(const std::string& content, const Affine& start, int depth = 0) {
        // A form that draws itself, directly or through others, would otherwise recurse without
        // end.
        if (depth > 16) {
            return;
        }
        State state{start, 0};
        std::vector<State> saved;
        std::vector<double> operands;
        std::string name;
        Path path;
        std::size_t i = 0;
        while (i < content.size()) {
            const char c = content[i];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '[' || c == ']') {
                ++i;
            } else if (c == '%') {
                i = std::min(content.find('\n', i), content.size());
            } else if (c == '/') {
                const std::size_t end = content.find_first_of(" \t\r\n/[]<>()", i + 1);
                // A name comes before its operator, as in "/x6 Do", so it is kept until the
                // operator is read.
                name = content.substr(i + 1, (end == std::string::npos ? content.size() : end) - i - 1);
                i = end == std::string::npos ? content.size() : end;
            } else if (c == '(' || c == '<') {
                ++i;  // cairo writes neither strings nor dictionaries into the content of shapes
            } else if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+') {
                const std::size_t end = std::min(content.find_first_of(" \t\r\n/[]<>()", i), content.size());
                operands.push_back(number(std::string_view(content).substr(i, end - i)).value_or(0.0));
                i = end;
            } else {
                const std::size_t end = std::min(content.find_first_of(" \t\r\n/[]<>()", i), content.size());
                apply(content.substr(i, end - i), operands, name, state, saved, path, depth);
                // Operators that apply() ignores also use up their operands; left in place, they
                // would upset the operand counts it checks for the next one.
                operands.clear();
                i = end;
            }
        }
    }

private:
    struct State {
        Affine transform;
        std::uint32_t fill;
    };
    // The rectangles are already transformed into page units, so a later change of the matrix does
    // not move them.
    struct Path {
        std::vector<Box> rectangles;
        bool curved = false;
    };

    void apply(const std::string& op, const std::vector<double>& v, const std::string& name, State& state,
               std::vector<State>& saved, Path& path, int depth) {
        if (op == "q") {
            // The path is not part of the saved state, so q and Q leave it alone.
            saved.push_back(state);
        } else if (op == "Q" && !saved.empty()) {
            state = saved.back();
            saved.pop_back();
        } else if (op == "cm" && v.size() == 6) {
            // The new matrix acts on points first and the current one after it. With a scale of 2
            // in force, "1 0 0 1 5 0 cm" gives e = 2 * 5 = 10, and x = 1 lands on 12.
            state.transform = state.transform.after({v[0], v[1], v[2], v[3], v[4], v[5]});
        } else if (op == "rg" && v.size() == 3) {
            state.fill = unitChannel(v[0]) << 16 | unitChannel(v[1]) << 8 | unitChannel(v[2]);
        } else if (op == "g" && v.size() == 1) {
            const std::uint32_t grey = unitChannel(v[0]);
            state.fill = grey << 16 | grey << 8 | grey;
        } else if (op == "re" && v.size() == 4) {
            if (const auto box = transformedBox(state.transform, v[0], v[1], v[0] + v[2], v[1] + v[3])) {
                path.rectangles.push_back(*box);
            }
        } else if (op == "c" || op == "v" || op == "y") {
            path.curved = true;
        } else if (op == "f" || op == "f*" || op == "F" || op == "b" || op == "B" || op == "b*" || op == "B*") {
            fill(path, state);
            // Painting ends a path. If it were kept, the next fill would report the same
            // rectangles again.
            path = Path{};
        } else if (op == "n" || op == "S" || op == "s") {
            // A path that is ended or stroked without a fill leaves no shape, so a rectangle used
            // just for clipping is not reported as a box.
            path = Path{};
        } else if (op == "Do") {
            draw(name, state, depth);
        }
    }

    void fill(const Path& path, const State& state) {
        // A path with a curve counts once, and its rectangles are not reported.
        if (path.curved) {
            ++shapes_.curvedFills;
            return;
        }
        for (const Box& box : path.rectangles) {
            // PDF measures y upwards from the bottom, the shapes downwards from the top. On a page
            // 200 points high, a box from y = 50 to 80 gets its top at 200 - 80 = 120 points and
            // its bottom at 150.
            shapes_.boxes.push_back({box.left * millimetresPerPoint, (pageHeight_ - box.bottom) * millimetresPerPoint,
                                     box.right * millimetresPerPoint, (pageHeight_ - box.top) * millimetresPerPoint,
                                     state.fill});
        }
    }

    void draw(const std::string& name, const State& state, int depth) {
        const auto found = xobjects_.find(name);
        if (found == xobjects_.end()) {
            return;
        }
        const auto object = objects_.find(found->second);
        if (object == objects_.end()) {
            return;
        }
        const std::string& dictionary = object->second.dictionary;
        if (dictionary.find("/Subtype /Image") != std::string::npos) {
            ++shapes_.images;
            return;
        }
        Affine transform = state.transform;
        if (const std::vector<double> m = arrayOf(dictionary, "/Matrix"); m.size() == 6) {
            // A form's own matrix acts on its points before the transform in force at the Do.
            transform = transform.after({m[0], m[1], m[2], m[3], m[4], m[5]});
        }
        // The nested run has its own state, stack and path, so nothing the form changes leaks back
        // to its caller.
        run(object->second.stream, transform, depth + 1);
    }

    const std::map<int, PdfObject>& objects_;
    double pageHeight_;
    DocumentShapes& shapes_;
    std::map<std::string, int> xobjects_;
};

}  // namespace

std::optional<DocumentShapes> svgShapes(const std::string& svg) {
    const std::optional<Element> root = parseXml(svg);
    if (!root || root->name != "svg") {
        return std::nullopt;
    }
    const std::optional<double> width = millimetres(root->attribute("width"));
    const std::optional<double> height = millimetres(root->attribute("height"));
    const std::vector<double> viewBox = numbers(root->attribute("viewBox"));
    if (!width || !height || viewBox.size() != 4 || viewBox[2] <= 0.0) {
        return std::nullopt;
    }
    DocumentShapes shapes;
    shapes.pageWidth = *width;
    shapes.pageHeight = *height;
    // Coordinates are scaled but never shifted, so a view box that does not start at 0, 0 would
    // put shapes in the wrong place.
    if (viewBox[0] != 0.0 || viewBox[1] != 0.0) {
        return std::nullopt;
    }
    // One factor serves both axes. A width of 50 mm over a view box 100 wide gives 0.5, so a rect
    // at x = 10 that is 4 wide spans 5 to 7 mm.
    SvgWalker walker(*width / viewBox[2], shapes);
    if (!std::all_of(root->children.begin(), root->children.end(),
                     [&walker](const Element& child) { return walker.walk(child); })) {
        return std::nullopt;
    }
    return shapes;
}

std::optional<DocumentShapes> pdfShapes(const std::string& pdf) {
    const std::map<int, PdfObject> objects = pdfObjects(pdf);
    // The map is ordered by object number, so the page with the lowest number is measured and
    // further pages are ignored.
    for (const auto& [number, object] : objects) {
        if (!isPage(object.dictionary)) {
            continue;
        }
        const std::vector<double> mediaBox = arrayOf(object.dictionary, "/MediaBox");
        const std::optional<int> contents = reference(object.dictionary, "/Contents");
        if (mediaBox.size() != 4 || !contents || !objects.contains(*contents)) {
            return std::nullopt;
        }
        DocumentShapes shapes;
        shapes.pageWidth = (mediaBox[2] - mediaBox[0]) * millimetresPerPoint;
        shapes.pageHeight = (mediaBox[3] - mediaBox[1]) * millimetresPerPoint;
        // mediaBox[3] is the upper edge of the page, from which the runner measures downwards.
        PdfRunner runner(objects, mediaBox[3], shapes);
        runner.run(objects.at(*contents).stream, Affine{});
        return shapes;
    }
    return std::nullopt;
}

// The boxes may come in any order; barColor is 0xRRGGBB, and xDimension, in the unit of the boxes,
// must be above zero because distances are divided by it.
ModuleGrid moduleGrid(const std::vector<FilledBox>& boxes, std::uint32_t barColor, double xDimension) {
    std::vector<FilledBox> bars;
    std::copy_if(boxes.begin(), boxes.end(), std::back_inserter(bars),
                 [barColor](const FilledBox& box) { return box.color == barColor; });
    ModuleGrid grid;
    grid.bars = static_cast<int>(bars.size());
    if (bars.empty()) {
        return grid;
    }
    // The grid starts at the leftmost bar, so the margin before it does not count as a deviation.
    const double origin =
        std::min_element(bars.begin(), bars.end(), [](const auto& l, const auto& r) { return l.left < r.left; })->left;
    // The distance from the nearest grid line at least `least` modules from the origin.
    const auto offGrid = [xDimension](double distance, double least) {
        // With modules of 0.5, a distance of 1.52 rounds to 3 modules and is 0.02 off. The lower
        // limit matters for widths: 0.1 would round to 0 modules and seem just 0.1 off, but held
        // to one module it is 0.4 off.
        const double modules = std::max(least, std::round(distance / xDimension));
        return std::abs(distance - modules * xDimension);
    };
    // Starts from a real bar, since a starting value of zero would stay the minimum.
    grid.narrowest = bars.front().width();
    for (const FilledBox& bar : bars) {
        grid.narrowest = std::min(grid.narrowest, bar.width());
        grid.worstDeviation = std::max({grid.worstDeviation, offGrid(bar.left - origin, 0.0),
                                        offGrid(bar.right - origin, 1.0), offGrid(bar.width(), 1.0)});
    }
    return grid;
}

std::string readWholeFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty text, for which svgShapes and pdfShapes both
    // return nullopt.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace barcode::testing
