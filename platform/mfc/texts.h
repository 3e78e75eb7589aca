// The class library's own message texts (internal).
#pragma once

namespace kv::mfc::text {

// As inline constexpr variables these can be defined in a header: each is one object shared by the
// source files that include it.
inline constexpr const char* kParseInt = "Please enter an integer.";
inline constexpr const char* kParseUInt = "Please enter a positive integer.";
inline constexpr const char* kParseByte = "Please enter an integer between 0 and 255.";
inline constexpr const char* kParseReal = "Please enter a number.";
// %1 and %2 are numbered placeholders, not conversions for CString::Format: %1 stands for the
// lower limit and %2 for the upper.
inline constexpr const char* kIntRange = "Please enter an integer between %1 and %2.";
inline constexpr const char* kRealRange = "Please enter a number between %1 and %2.";
inline constexpr const char* kMaxChars = "Please enter no more than %1 characters.";
inline constexpr const char* kOutOfMemory = "Out of memory.";
inline constexpr const char* kResource = "A required resource was unavailable.";
inline constexpr const char* kNotSupported = "An unsupported operation was attempted.";
inline constexpr const char* kFileError = "A file error occurred.";
inline constexpr const char* kInternal = "Internal application error.";

}  // namespace kv::mfc::text
