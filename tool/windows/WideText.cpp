/*
 * Converts text between UTF-8 and UTF-16 and puts Windows error codes into words. Each conversion
 * calls the system twice, first for the length and then to fill a string of just that size.
 */
#include "WideText.h"

namespace tool {

std::wstring Wide(const std::string &text) {
    // The system call treats a length of 0 as an error, so empty text returns early.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring &text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string SystemReason(DWORD code) {
    wchar_t *words = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t *>(&words), 0, nullptr);
    std::wstring reason = length > 0 && words ? std::wstring(words, length) : std::wstring();
    if (words) LocalFree(words);
    // System messages usually end in a full stop and a line break, which would split the tool's
    // own message.
    while (!reason.empty() &&
           (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' ' || reason.back() == L'.'))
        reason.pop_back();
    if (reason.empty()) return "error " + std::to_string(code);
    return Utf8(reason);
}

// Call it straight after the failure, before another system call changes the code.
std::string LastReason() { return SystemReason(GetLastError()); }

}  // namespace tool
