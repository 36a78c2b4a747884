// One change of a stash through the document layer, as both programs of the tool make it, for
// the crash-point test to kill or fail at each of its file-changing system calls:
//   write_path_driver next <stash> <data folder>            the stash with one copy more
//   write_path_driver undo|redo <stash> <data folder>
//   write_path_driver restore <stash> <data folder> <backup name>
// Prints the outcome's name; exits 0 when written, 1 when refused or failed.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "core/stash/stash_file.h"
#include "crash_loop_states.h"
#include "document/stash_document.h"

namespace {

const char* StatusName(core::backup::CommitStatus status) {
    using core::backup::CommitStatus;
    switch (status) {
        case CommitStatus::Ok: return "Ok";
        case CommitStatus::FileMissing: return "FileMissing";
        case CommitStatus::ReadFailed: return "ReadFailed";
        case CommitStatus::ChangedOnDisk: return "ChangedOnDisk";
        case CommitStatus::BackupFailed: return "BackupFailed";
        case CommitStatus::WriteFailed: return "WriteFailed";
        case CommitStatus::WriteUndone: return "WriteUndone";
        case CommitStatus::MaybeDamaged: return "MaybeDamaged";
        case CommitStatus::LockFailed: return "LockFailed";
        case CommitStatus::NothingToUndo: return "NothingToUndo";
        case CommitStatus::NothingToRedo: return "NothingToRedo";
        case CommitStatus::NoSuchBackup: return "NoSuchBackup";
        case CommitStatus::DamagedBackup: return "DamagedBackup";
    }
    return "?";
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 4) return 2;
    const std::string operation = argv[1];
    document::StashDocument stash{std::filesystem::path(argv[3])};
    if (stash.Open(argv[2])) {
        std::puts("OpenFailed");
        return 1;
    }
    core::backup::CommitResult result;
    if (operation == "next") {
        const int copies = stash.Snapshot()->Scan.HeaderCount;
        result = stash.Write(crash_loop::StashWithCopies(copies + 1), "step");
    } else if (operation == "undo") {
        result = stash.Undo();
    } else if (operation == "redo") {
        result = stash.Redo();
    } else if (operation == "restore" && argc == 5) {
        result = stash.Restore(argv[4]);
    } else {
        return 2;
    }
    std::printf("%s %s\n", StatusName(result.Status), result.Backup.c_str());
    return result.Ok() ? 0 : 1;
}
