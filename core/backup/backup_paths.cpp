#include "core/backup/backup_paths.h"

#include "core/backup/sha1.h"

namespace core::backup {

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path Canonical(const fs::path& stash) {
    std::error_code ec;
    fs::path absolute = fs::absolute(stash, ec);
    if (ec) absolute = stash;
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

}  // namespace

std::string BackupFolderName(const fs::path& stash) {
    std::string key = Utf8(Canonical(stash));
#ifdef _WIN32
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    const std::string digest = Sha1Hex({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
    return Utf8(stash.stem()) + "-" + digest.substr(0, 8);
}

StashPaths PathsFor(const fs::path& stash, const fs::path& dataFolder) {
    StashPaths paths;
    paths.Stash = stash;
    paths.BackupsRoot = dataFolder / "backups";
    const std::string name = BackupFolderName(stash);
    paths.BackupFolder = paths.BackupsRoot / fs::path(std::u8string(name.begin(), name.end()));
    return paths;
}

}  // namespace core::backup
