// qx7-stash clear, undo, redo: the changes of a whole stash, through the tool's one write path.
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/stash_changes.h"
#include "document/messages.h"

namespace cli {

namespace messages = document::messages;
using core::backup::CommitResult;
using core::backup::CommitStatus;

// Success leaves Err untouched, so a caller such as ArrangeStash can add its own note afterwards.
// The action is put after "无法" in the messages, so it must read as a verb there.
ExitCode ReportCommit(Streams& streams, const QString& action, const std::filesystem::path& path,
                      const CommitResult& result) {
    switch (result.Status) {
        case CommitStatus::Ok: return ExitCode::Ok;
        case CommitStatus::NothingToUndo:
            return Fail(streams, ExitCode::Refused, QStringLiteral("没有可以撤销的修改：%1").arg(Shown(path)));
        case CommitStatus::NothingToRedo:
            return Fail(streams, ExitCode::Refused, QStringLiteral("没有可以重做的修改：%1").arg(Shown(path)));
        // Refused rather than FileError: the file is readable, but it is no longer the state the
        // change was based on.
        case CommitStatus::ChangedOnDisk:
            return Fail(streams, ExitCode::Refused,
                        QStringLiteral("无法%1：%2\n文件刚被其他程序修改，未做任何更改。").arg(action, Shown(path)));
        case CommitStatus::FileMissing:
            return Fail(streams, ExitCode::FileError, QStringLiteral("%1：%2").arg(messages::kFileMissing, Shown(path)));
        // Any status without a case of its own ends here as a file error, so a new kind of refusal
        // needs its own case above.
        default: return Fail(streams, ExitCode::FileError, messages::CommitFailed(action, Shown(path), result));
    }
}

ExitCode RefuseUnloadable(Streams& streams, const QString& action, const std::filesystem::path& path) {
    return Fail(streams, ExitCode::NotLoadable,
                QStringLiteral("无法%1：%2\n格式错误：这不是可以载入的共享仓库文件。文件保持不变。").arg(action, Shown(path)));
}

ExitCode ClearStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    // Checked before Clear, so that a file which is not a loadable stash is left as it is and not
    // replaced by an empty one.
    if (stash->Snapshot()->Scan.Outcome != core::ScanOutcome::Loaded) {
        return RefuseUnloadable(streams, messages::kClearAction, stash->Path());
    }
    // Clear yields a commit result directly, with no edit refusal to look at first as Move, Remove
    // and Arrange have.
    return ReportCommit(streams, messages::kClearAction, stash->Path(), stash->Clear());
}

// Unlike clear, does not ask whether the present file loads, so undo can still be tried on a stash
// that has become unloadable.
ExitCode UndoStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    return ReportCommit(streams, messages::kUndoAction, stash->Path(), stash->Undo());
}

ExitCode RedoStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    // With no undone step left, the status is NothingToRedo and the exit code 4.
    return ReportCommit(streams, messages::kRedoAction, stash->Path(), stash->Redo());
}

}  // namespace cli
