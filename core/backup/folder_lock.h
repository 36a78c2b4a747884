// A lock file that several programs agree on, so that two writers of the same stash never
// interleave. A lock left by a program that was killed is taken over.
#pragma once

#include <filesystem>
#include <memory>

namespace core::backup {

class FolderLock {
public:
    // Waits up to timeoutMs for the lock file at path (its folder must exist).
    FolderLock(const std::filesystem::path& path, int timeoutMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Locked() const;
    // Not locked because another program holds the lock (rather than because the lock file
    // could not be written).
    bool HeldElsewhere() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace core::backup
