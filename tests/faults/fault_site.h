// A file on a small tmpfs of its own, and the faults a writer can meet there after the tool
// has read the file: the file or its folder made read-only by a mount, the file removed, a
// folder put in its place, a disk full of bytes or of files (inodes). Mounts, not permission
// bits: root ignores those. And two places where the file itself stays writable and a write
// must still reach it: a folder that refuses new names, and a second hard link to the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace testing_support {

enum class Fault {
    ReadOnlyFile,
    ReadOnlyFolder,
    Removed,
    TurnedIntoFolder,
    DiskFull,                    // not one more byte fits
    ReadOnlyFolderWritableFile,  // the tmpfs read-only, a writable file bind-mounted over the file
    HardLinked,                  // a second name, kHardLinkName, for the same file
    InodesFull,                  // not one more file fits, while bytes still do
    DiskFullHardLinked,          // DiskFull, the file with a second name
    InodesFullHardLinked,        // InodesFull, the file with a second name
};

// The faults where a write must fail and leave the path as it was.
inline constexpr std::array<Fault, 5> kAllFaults = {Fault::ReadOnlyFile, Fault::ReadOnlyFolder, Fault::Removed,
                                                    Fault::TurnedIntoFolder, Fault::DiskFull};

// The places where the file itself stays writable: a write must succeed, in place.
inline constexpr std::array<Fault, 2> kWritableFileFaults = {Fault::ReadOnlyFolderWritableFile, Fault::HardLinked};

// Full disks, of bytes or of inodes, with and without a second link to the file. A replace
// needs a new file and room for all of its bytes: it fails on each of them with the file byte
// for byte as it was. A file with a second link is written in place instead, in the room its
// own bytes already take, after reserving the new length: bytes no longer than the old fit on
// every row and longer ones fit only where the inodes ran out, not the bytes; where they do
// not fit the write fails before it begins, the file untouched.
inline constexpr std::array<Fault, 4> kFullDiskFaults = {Fault::DiskFull, Fault::InodesFull, Fault::DiskFullHardLinked,
                                                         Fault::InodesFullHardLinked};

// True for the faults that give the file a second link (kHardLinkName).
bool HasSecondLink(Fault fault);

inline const std::filesystem::path kHardLinkName = "second link";

// "read_only_file", ...: for the names of test cases.
const char* FaultName(Fault fault);

// What stands at a path once a writer has run.
struct PathState {
    enum Kind { Missing, EmptyFolder, File, Other } kind;
    std::vector<std::uint8_t> bytes;  // for File

    static PathState Of(const std::filesystem::path& path);
    friend bool operator==(const PathState&, const PathState&) = default;
};

// What a writer that fails must leave at the faulty path: the file as it was, nothing when it
// was removed, the empty folder that replaced it.
PathState UntouchedAfter(Fault fault, std::span<const std::uint8_t> bytesBefore);

class FaultSite {
public:
    // Mounts the tmpfs; nothing, and whyNot, when the machine cannot (not root).
    static std::unique_ptr<FaultSite> Create(std::string& whyNot);
    ~FaultSite();
    FaultSite(const FaultSite&) = delete;
    FaultSite& operator=(const FaultSite&) = delete;

    const std::filesystem::path& Folder() const { return mount_->Path(); }
    std::filesystem::path Write(const std::string& name, std::span<const std::uint8_t> bytes) const;

    // Applies fault to file, a file in Folder(). False, with whyNot, when it could not be set up.
    bool Apply(Fault fault, const std::filesystem::path& file, std::string& whyNot);

    // The file seen through its own name after a write: for ReadOnlyFolderWritableFile the
    // bound file, otherwise the file itself. Through the other link for HardLinked.
    std::vector<std::uint8_t> BytesThroughOtherLink(const std::filesystem::path& file) const;

    // The names in Folder() other than the disk's fillers: what a writer left behind.
    std::vector<std::filesystem::path> Names() const;

private:
    explicit FaultSite(TmpfsMount mount) : mount_(std::move(mount)) {}
    bool FillDisk(std::string& whyNot) const;
    bool FillInodes(std::string& whyNot) const;
    bool Link(const std::filesystem::path& file, std::string& whyNot) const;

    std::optional<TmpfsMount> mount_;
    std::unique_ptr<ScratchDir> writableFile_;  // what is bound over the file for ReadOnlyFolderWritableFile
    std::filesystem::path boundFile_;  // a file mounted read-only over itself; unmounted first
};

}  // namespace testing_support
