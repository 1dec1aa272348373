/*
 * Implements a drawing surface that writes each call into a shared CallLog, and the helpers tests
 * use to read that log back. A surface takes its id from the log when it is made, and surfaces
 * created from it write to the same log, so the calls of several surfaces stay in one sequence.
 * barsIn and textsIn pull out what was drawn; barsOf builds the bars to compare it with.
 */
#include "support/RecordingSurface.h"

#include <algorithm>

namespace barcode::testing {
namespace {

// The font object a recording surface hands out; it only has to exist.
class RecordedFont final : public FontObject {};

}  // namespace

std::vector<SurfaceCall> CallLog::ofKind(SurfaceCall::Kind kind) const {
    std::vector<SurfaceCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [kind](const SurfaceCall& call) { return call.kind == kind; });
    return out;
}

std::size_t CallLog::count(SurfaceCall::Kind kind) const {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [kind](const SurfaceCall& call) { return call.kind == kind; }));
}

std::vector<Bar> barsIn(const CallLog& log) {
    std::vector<Bar> bars;
    for (const SurfaceCall& call : log.ofKind(SurfaceCall::Kind::FillRect)) {
        bars.push_back({call.x, call.width});
    }
    return bars;
}

std::vector<std::string> textsIn(const CallLog& log) {
    std::vector<std::string> texts;
    for (const SurfaceCall& call : log.ofKind(SurfaceCall::Kind::DrawText)) {
        texts.push_back(call.text);
    }
    return texts;
}

// Any character but 'w' counts as narrow. For "nwn" from 10 with module 2 the bars are {10, 2} and
// {16, 2}: the wide space between them takes 12 to 15.
std::vector<Bar> barsOf(std::string_view elements, std::int32_t left, std::int32_t module) {
    std::vector<Bar> bars;
    std::int32_t x = left;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::int32_t width = elements[i] == 'w' ? 2 * module : module;
        if (i % 2 == 0) {
            bars.push_back({x, width});
        }
        x += width;
    }
    return bars;
}

// log_ is declared before id_ and so is set first, which is why the id can be read through it
// after the parameter has been moved from. The log must not be null.
RecordingSurface::RecordingSurface(std::shared_ptr<CallLog> log)
    : log_(std::move(log)), id_(log_->nextSurfaceId++) {}

// The reference points into the log's vector and may dangle once another call is recorded, so
// callers fill it in at once.
SurfaceCall& RecordingSurface::record(SurfaceCall::Kind kind) {
    SurfaceCall& call = log_->calls.emplace_back();
    call.kind = kind;
    call.surfaceId = id_;
    return call;
}

void RecordingSurface::fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                ColorRef color) {
    SurfaceCall& call = record(SurfaceCall::Kind::FillRect);
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    call.color = color;
}

Font RecordingSurface::createFont(const FontRequest& request) {
    SurfaceCall& call = record(SurfaceCall::Kind::CreateFont);
    call.font = request;
    // The log can outlive the request, so it keeps its own copy of the face and empties the one in
    // the stored request.
    call.text = std::string(request.face);
    call.font.face = {};
    call.height = request.height;
    call.width = request.width;
    return Font(std::make_unique<RecordedFont>());
}

Font* RecordingSurface::selectFont(Font* font) {
    SurfaceCall& call = record(SurfaceCall::Kind::SelectFont);
    call.fontIsNull = font == nullptr;
    Font* previous = selected_;
    selected_ = font;
    return previous;
}

void RecordingSurface::setTextColor(ColorRef color) { record(SurfaceCall::Kind::SetTextColor).color = color; }

void RecordingSurface::setTransparentText() { record(SurfaceCall::Kind::SetTransparentText); }

void RecordingSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    SurfaceCall& call = record(SurfaceCall::Kind::DrawText);
    call.x = x;
    call.y = y;
    call.text = std::string(text);
}

void RecordingSurface::releaseFont(Font& font) {
    // Here the flag tells whether the Font was already without an object, so it has to be read
    // before the object is deleted.
    record(SurfaceCall::Kind::ReleaseFont).fontIsNull = !font.holdsObject();
    font.deleteObject();
}

std::unique_ptr<DrawSurface> RecordingSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    SurfaceCall& call = record(SurfaceCall::Kind::CreateCompatibleSurface);
    call.width = width;
    call.height = height;
    // The creation is logged under this surface's id; the new surface takes the next id from the
    // log.
    return std::make_unique<RecordingSurface>(log_);
}

void RecordingSurface::copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t srcX, std::int32_t srcY) {
    SurfaceCall& call = record(SurfaceCall::Kind::CopyTo);
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    call.srcX = srcX;
    call.srcY = srcY;
    // A target of another class has no id in this log and is recorded as -1.
    const auto* recordingTarget = dynamic_cast<const RecordingSurface*>(&target);
    call.targetId = recordingTarget ? recordingTarget->id() : -1;
}

void RecordingSurface::releaseImage() { record(SurfaceCall::Kind::ReleaseImage); }

}  // namespace barcode::testing
