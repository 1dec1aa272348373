#pragma once

#include <memory>
#include <string>

namespace barcode {

// A system library opened when a call first needs it rather than when the process
// starts, so that runs which never draw what it serves never map it. A library that is
// missing, or lacks a function, is a sentence in problem(), never a crash: every
// function pointer a caller takes from it is checked before the library counts as
// loaded. Its handle is closed with its owner; the library stays mapped.
class SharedLibrary {
public:
    // Opens the library of this file name (a soname such as "libz.so.1", looked up as
    // the dynamic loader looks up the libraries a program names).
    explicit SharedLibrary(const char* fileName);

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&&) noexcept = default;
    SharedLibrary& operator=(SharedLibrary&&) noexcept = default;
    ~SharedLibrary() = default;

    // Sets function to the library's function of that name, or records what is missing.
    // The caller names the type its declaration has, so that the pointer cannot disagree
    // with the header it was compiled against.
    template <typename Function>
    void bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(address(name));
    }

    // Empty while the library is open and every function bound so far was found;
    // otherwise which file and why, e.g. "cannot load libqrencode.so.4: ...".
    [[nodiscard]] const std::string& problem() const noexcept { return problem_; }
    [[nodiscard]] bool usable() const noexcept { return problem_.empty(); }

    // The file the loader opened; empty when none was.
    [[nodiscard]] std::string loadedFile() const;

private:
    struct Closer {
        void operator()(void* handle) const noexcept;
    };

    [[nodiscard]] void* address(const char* name);

    std::string fileName_;
    std::unique_ptr<void, Closer> handle_;
    std::string problem_;
};

}  // namespace barcode
