// The one failure type of the system: what the error reporter is handed.
// Host calls, conversions and our own checks all throw it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace base {

// Run-time error numbers in the classic numbering the host's reporter knows.
constexpr std::int32_t kInvalidProcedureCall = 5;
constexpr std::int32_t kOverflow = 6;
constexpr std::int32_t kSubscriptOutOfRange = 9;
constexpr std::int32_t kTypeMismatch = 13;
constexpr std::int32_t kObjectNotSet = 91;
constexpr std::int32_t kEFail = static_cast<std::int32_t>(0x80004005u);

// The source named by failures the system raises itself.
inline constexpr const char* kOwnSource = "tslSymbolBehavior";

struct Failure : std::runtime_error {
    std::int32_t number;
    std::string source;
    std::string description;
    std::string helpFile;
    std::int32_t helpContext;

    Failure(std::int32_t number_, std::string source_, std::string description_, std::string helpFile_ = {},
            std::int32_t helpContext_ = 0)
        : std::runtime_error(description_), number(number_), source(std::move(source_)),
          description(std::move(description_)), helpFile(std::move(helpFile_)), helpContext(helpContext_) {}
};

// A failure of our own code, with the classic description for the number.
[[noreturn]] void Raise(std::int32_t number);

}  // namespace base
