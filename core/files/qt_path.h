// Conversions between the paths of the standard library and Qt's strings, Unicode-safe on
// every platform.
#pragma once

#include <QString>
#include <filesystem>

namespace core::files {

inline QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

inline std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

}  // namespace core::files
