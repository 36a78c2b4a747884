// Temporary folders for tests that touch real files, and read-only mounts for the write
// failures that root would otherwise ignore.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, std::span<const std::uint8_t> bytes) const;
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// A small tmpfs mounted on a fresh folder. Needs root and mount(8); Create() returns nothing
// and sets whyNot when the machine cannot do it, so the test can skip with that reason.
class TmpfsMount {
public:
    // size in mount(8)'s words ("64k"); inodes, when given, bounds the number of files and
    // folders (the root folder counts as one), so that a test can run out of them.
    static std::optional<TmpfsMount> Create(std::string& whyNot, const std::string& size = "1m",
                                            std::optional<int> inodes = std::nullopt);
    TmpfsMount(TmpfsMount&& other) noexcept;
    TmpfsMount& operator=(TmpfsMount&&) = delete;
    ~TmpfsMount();

    const std::filesystem::path& Path() const { return path_; }
    // Makes the whole mount read-only (files written before stay readable).
    bool MakeReadOnly();
    // Creates empty files named prefix0, prefix1, ... until the file system has no inode left.
    bool FillInodes(const std::string& prefix) const;

private:
    explicit TmpfsMount(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// A folder mounted a second time on a fresh folder (mount --bind): the same files under
// another path. Needs root, as TmpfsMount does.
class BindMount {
public:
    static std::optional<BindMount> Create(std::string& whyNot, const std::filesystem::path& folder);
    BindMount(BindMount&& other) noexcept;
    BindMount& operator=(BindMount&&) = delete;
    ~BindMount();

    const std::filesystem::path& Path() const { return path_; }

private:
    explicit BindMount(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace testing_support
