#include "core/backup/backup_paths.h"

#include <algorithm>

#include "core/backup/folder_lock.h"
#include "core/backup/sha1.h"
#include "core/files/error_cause.h"
#include "core/files/file_io.h"
#include "core/files/platform.h"

namespace core::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIdentityWord = "identity ";
constexpr std::string_view kPathWord = "path ";
constexpr std::string_view kEscapedWord = "escaped ";
// Adding keys at an open waits this long at most for a program making a folder.
constexpr int kKeysLockTimeoutMs = 500;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

fs::path Canonical(const fs::path& stash) {
    std::error_code ec;
    fs::path absolute = fs::absolute(stash, ec);
    if (ec) absolute = stash;
    // A stash that exists is the usual case: canonical at once, without weakly_canonical's look
    // for whether it exists first.
    fs::path canonical = fs::canonical(absolute, ec);
    if (ec) canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

// canonical: Canonical(stash), which costs a look-up per folder of the path: made once.
std::string PathKeyOf(const fs::path& canonical) {
    std::string key = Utf8(canonical);
#ifdef _WIN32
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    return key;
}

std::string Hash8(const std::string& key) {
    return Sha1Hex({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}).substr(0, 8);
}

std::string Numbers(const files::FileIdentity& identity) {
    return std::to_string(identity.Device) + ":" + std::to_string(identity.Index);
}

// The name under which the folder holds the file. Where names differ only in case (Windows),
// another case of the name reaches the same file: the folder's own spelling is the one kept.
std::string NameInFolder(const fs::path& folder, const fs::path& name, const files::FileIdentity& file) {
#ifdef _WIN32
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == name) return Utf8(name);
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<files::FileIdentity> entry = files::IdentityOf(it->path());
        if (entry && entry->Device == file.Device && entry->Index == file.Index) return Utf8(it->path().filename());
    }
#else
    (void)folder;
    (void)file;
#endif
    return Utf8(name);
}

// The line of keys.txt that holds key.
std::string LineOf(const std::string& key) {
    if (key.find('\n') == std::string::npos) return key;
    std::string line(kEscapedWord);
    for (const char c : key) {
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

// The key a line of keys.txt holds.
std::string KeyOf(const std::string& line) {
    if (!line.starts_with(kEscapedWord)) return line;
    std::string key;
    for (std::size_t i = kEscapedWord.size(); i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            key += line[i] == 'n' ? '\n' : line[i];
        } else {
            key += line[i];
        }
    }
    return key;
}

// The keys in a folder's keys.txt.
std::vector<std::string> KeysOf(const fs::path& folder) {
    const files::ReadResult read = files::ReadWholeFile(folder / kKeysFileName, 1 << 20);
    std::vector<std::string> keys;
    if (read.Error) return keys;
    std::string line;
    for (const std::uint8_t byte : read.Bytes) {
        if (byte != '\n') {
            line += static_cast<char>(byte);
        } else if (!line.empty()) {
            keys.push_back(KeyOf(line));
            line.clear();
        }
    }
    return keys;
}

struct KnownFolder {
    fs::path Path;                  // empty when none
    std::vector<std::string> Keys;  // its keys.txt lines, as read on the way
};

bool KnowsAny(const std::vector<std::string>& known, const std::vector<std::string>& keys) {
    return std::ranges::any_of(keys, [&](const std::string& key) { return std::ranges::find(known, key) != known.end(); });
}

// The folder at folder, when its keys.txt holds any of keys.
KnownFolder KnownAt(const fs::path& folder, const std::vector<std::string>& keys) {
    std::vector<std::string> known = KeysOf(folder);
    if (KnowsAny(known, keys)) return {folder, std::move(known)};
    return {};
}

// The folder under root that already belongs to a stash known by any of keys, or named for the
// identity key (its first change made it, and no open has given it its keys yet).
KnownFolder FolderKnowing(const fs::path& root, const std::vector<std::string>& keys, const std::string& identitySuffix) {
    std::error_code ec;
    KnownFolder named;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        std::vector<std::string> known = KeysOf(it->path());
        if (KnowsAny(known, keys)) return {it->path(), std::move(known)};
        if (!identitySuffix.empty() && Utf8(it->path().filename()).ends_with(identitySuffix)) {
            named = {it->path(), std::move(known)};
        }
    }
    return named;
}

bool HoldsAll(const std::vector<std::string>& known, const std::vector<std::string>& keys) {
    return std::ranges::all_of(keys, [&](const std::string& key) { return std::ranges::find(known, key) != known.end(); });
}

// Writes the keys.txt of folder, whose keys.txt holds known: known and then the keys it lacks,
// each once (a line written twice by an older version goes). Under the lock of the backups.
files::FileError WriteKeys(const fs::path& folder, const std::vector<std::string>& known, const std::vector<std::string>& keys) {
    std::vector<std::string> all;
    for (const std::vector<std::string>* list : {&known, &keys}) {
        for (const std::string& key : *list) {
            if (std::ranges::find(all, key) == all.end()) all.push_back(key);
        }
    }
    if (all == known) return {};
    std::string text;
    for (const std::string& key : all) text += LineOf(key) + "\n";
    return files::ReplaceOwnFile(folder / kKeysFileName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Adds to an existing folder under root, whose keys.txt held known when read, the keys it does
// not hold yet. They are read again under the lock of root, so that two names adding theirs at
// once keep both. Best effort: a read-only data folder, or a lock held too long, keeps none.
void AddKeys(const fs::path& root, const fs::path& folder, const std::vector<std::string>& known,
             const std::vector<std::string>& keys) {
    if (HoldsAll(known, keys)) return;  // the usual case: no lock
    const FolderLock lock(root / kBackupsLockName, kKeysLockTimeoutMs);
    if (lock.Locked()) WriteKeys(folder, KeysOf(folder), keys);
}

// The same for a folder whose keys are not read yet. A stash never changed through the tool
// gets no folder just for being opened.
void Remember(const fs::path& root, const fs::path& folder, const std::vector<std::string>& keys) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    AddKeys(root, folder, KeysOf(folder), keys);
}

// The end of the name of a folder named for the identity key among keys; empty when none is.
std::string IdentitySuffixIn(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key.starts_with(kIdentityWord)) return "-" + Hash8(key.substr(kIdentityWord.size()));
    }
    return {};
}

files::FileError FolderError(const std::error_code& ec) {
    return {files::FileErrorKind::WriteFailed, ec.message(), files::CauseOf(ec)};
}

// StashIdentityKey, with Canonical(stash) made already.
std::string IdentityKeyOf(const fs::path& stash, const fs::path& canonical) {
    const std::optional<files::FileIdentity> file = files::IdentityOf(stash);
    if (file && file->Links > 1) return "file " + Numbers(*file);
    const std::optional<files::FileIdentity> folder = files::IdentityOf(files::FolderOf(canonical));
    if (!folder) return {};
    const std::string name = file ? NameInFolder(files::FolderOf(canonical), canonical.filename(), *file)
                                  : Utf8(canonical.filename());
    return "folder " + Numbers(*folder) + " " + name;
}

std::string FolderNameOf(const fs::path& stash, const fs::path& canonical) {
    return Utf8(stash.stem()) + "-" + Hash8(PathKeyOf(canonical));
}

}  // namespace

std::string BackupFolderName(const fs::path& stash) { return FolderNameOf(stash, Canonical(stash)); }

std::string StashIdentityKey(const fs::path& stash) { return IdentityKeyOf(stash, Canonical(stash)); }

StashPaths PathsFor(const fs::path& stash, const fs::path& dataFolder) {
    StashPaths paths;
    paths.Stash = stash;
    paths.BackupsRoot = dataFolder / "backups";
    const fs::path canonical = Canonical(stash);
    const std::string identity = IdentityKeyOf(stash, canonical);
    std::vector<std::string> keys;
    if (!identity.empty()) keys.push_back(std::string(kIdentityWord) + identity);
    keys.push_back(std::string(kPathWord) + PathKeyOf(canonical));

    const std::string identityName = "-" + Hash8(identity);
    // The folders named for the file's identity (made since) or for its path (made before) are
    // the usual ones: looked at before all the others are listed.
    const fs::path identityNamed = paths.BackupsRoot / FromUtf8(Utf8(stash.stem()) + identityName);
    KnownFolder known;
    if (!identity.empty()) known = KnownAt(identityNamed, keys);
    const fs::path older = paths.BackupsRoot / FromUtf8(FolderNameOf(stash, canonical));
    if (known.Path.empty()) known = KnownAt(older, keys);
    if (known.Path.empty()) known = FolderKnowing(paths.BackupsRoot, keys, identity.empty() ? std::string() : identityName);
    paths.Keys = std::move(keys);
    if (!known.Path.empty()) {
        paths.BackupFolder = std::move(known.Path);
        AddKeys(paths.BackupsRoot, paths.BackupFolder, known.Keys, paths.Keys);
        return paths;
    }
    std::error_code ec;
    if (fs::is_directory(older, ec) || identity.empty()) {
        paths.BackupFolder = older;
    } else {
        paths.BackupFolder = identityNamed;
    }
    Remember(paths.BackupsRoot, paths.BackupFolder, paths.Keys);
    return paths;
}

BackupFolderResult MakeBackupFolder(StashPaths& paths, int lockTimeoutMs) {
    std::error_code ec;
    if (fs::is_directory(paths.BackupFolder, ec)) return {};  // every change but the first
    fs::create_directories(paths.BackupsRoot, ec);
    if (ec) return {false, FolderError(ec)};
    files::ClearSystemError();
    const FolderLock lock(paths.BackupsRoot / kBackupsLockName, lockTimeoutMs);
    if (lock.HeldElsewhere()) return {true, {}};
    if (!lock.Locked()) {
        // A lock file that cannot be written means a folder where no backup can be written.
        return {false, {files::FileErrorKind::WriteFailed, "lock file", files::WriteCause(paths.BackupsRoot)}};
    }
    const KnownFolder known = FolderKnowing(paths.BackupsRoot, paths.Keys, IdentitySuffixIn(paths.Keys));
    if (!known.Path.empty()) {
        paths.BackupFolder = known.Path;
        WriteKeys(paths.BackupFolder, known.Keys, paths.Keys);  // best effort, as at an open
        return {};
    }
    if (!fs::create_directory(paths.BackupFolder, ec) && ec) return {false, FolderError(ec)};
    if (files::FileError error = WriteKeys(paths.BackupFolder, {}, paths.Keys)) {
        fs::remove(paths.BackupFolder, ec);  // no other name of the file could find it
        return {false, std::move(error)};
    }
    return {};
}

}  // namespace core::backup
