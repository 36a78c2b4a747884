#include "core/files/platform.h"

#ifdef _WIN32
#include <windows.h>

#include <climits>
#endif

namespace core::files {

#ifdef _WIN32

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

namespace {

// The UTF-16 text of bytes in the code page, or nothing when they are not valid there.
std::optional<std::wstring> Decode(UINT codePage, std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX / 2)) return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
    return text;
}

}  // namespace

constexpr UINT kGb18030 = 54936;

bool SystemHasFourByteGb18030() { return IsValidCodePage(kGb18030); }

std::optional<std::string> SystemDecodeGb18030(std::string_view bytes) {
    // Where the system lacks GB18030 (Wine), its two-byte part, which is GBK (code page 936),
    // still reads; a four-byte sequence then reads as nothing and its line is kept as it is.
    constexpr UINT kGbk = 936;
    if (bytes.empty()) return std::string();
    const std::optional<std::wstring> text = Decode(SystemHasFourByteGb18030() ? kGb18030 : kGbk, bytes);
    if (!text) return std::nullopt;
    const int wide = static_cast<int>(text->size());
    const int utf8 = WideCharToMultiByte(CP_UTF8, 0, text->data(), wide, nullptr, 0, nullptr, nullptr);
    if (utf8 <= 0) return std::nullopt;
    std::string result(static_cast<std::size_t>(utf8), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text->data(), wide, result.data(), utf8, nullptr, nullptr);
    return result;
}

std::uintmax_t HardLinkCount(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // No access rights asked: enough to read the file's information, even of a file open elsewhere.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return static_cast<std::uintmax_t>(-1);
    }
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL ok = GetFileInformationByHandle(file, &information);
    if (!ok) error.assign(static_cast<int>(GetLastError()), std::system_category());
    CloseHandle(file);
    return ok ? information.nNumberOfLinks : static_cast<std::uintmax_t>(-1);
}

#else

void UseUtf8Console() {}

std::optional<std::string> SystemDecodeGb18030(std::string_view) { return std::nullopt; }

bool SystemHasFourByteGb18030() { return false; }

std::uintmax_t HardLinkCount(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::hard_link_count(path, error);
}

#endif

}  // namespace core::files
