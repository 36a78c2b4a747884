/*
 * Turns the results of file, database, stash and import operations into the Chinese texts shown to
 * the user. The functions keep no state: each takes an error or outcome value and returns a
 * finished message, and most return an empty string, or nullopt, where there is nothing to say.
 * Reason() supplies the wording for a plain file error, and the longer messages put it into their
 * own templates. A failed database save takes two steps: DatabaseSaveReason() names the problem,
 * then CannotSaveDatabase() adds the path and what became of the user's change.
 */
#include "document/messages.h"

#include <algorithm>
#include <array>

#include <QDir>

#include "core/files/qt_path.h"
#include "core/stash/stash_file.h"
#include "document/item_database.h"
#include "document/other_database.h"

namespace document::messages {

// The cause is looked at first because it tells the user what to act on; the kind, which only
// names the step that failed, decides when the cause is Unknown. So an OpenFailed with the cause
// NoPermission reads as missing permission, not as a file that cannot be opened.
QString Reason(const core::files::FileError& error) {
    using core::files::FileErrorCause;
    using core::files::FileErrorKind;
    switch (error.Cause) {
        case FileErrorCause::NoSuchFile: return QStringLiteral("文件不存在");
        case FileErrorCause::NoPermission: return QStringLiteral("没有权限访问该文件或文件夹");
        case FileErrorCause::ReadOnlyFileSystem: return QStringLiteral("磁盘或文件夹是只读的");
        case FileErrorCause::DiskFull: return QStringLiteral("磁盘已满");
        case FileErrorCause::InUse: return QStringLiteral("文件正被其他程序使用");
        case FileErrorCause::NotAFile: return QStringLiteral("这不是一个普通文件（可能是文件夹或设备）");
        case FileErrorCause::TooLarge: return QStringLiteral("文件太大");
        case FileErrorCause::IsLink:
            return QStringLiteral("备份文件夹或其中的记录文件（history.txt、keys.txt）是一个链接，为免改写它指向的别处的文件，不会通过它写入");
        // Leaves only this switch, so that control goes on to the one over Kind below.
        case FileErrorCause::Unknown: break;
    }
    // The system gave no cause the user can act on: say at least which step failed.
    switch (error.Kind) {
        // No error gives an empty text, so a caller that inserts the reason into a sentence has to
        // know first that something failed.
        case FileErrorKind::None: return {};
        case FileErrorKind::NotFound: return QStringLiteral("文件不存在");
        case FileErrorKind::NotAFile: return QStringLiteral("这不是一个普通文件（可能是文件夹或设备）");
        case FileErrorKind::TooLarge: return QStringLiteral("文件太大");
        case FileErrorKind::OpenFailed: return QStringLiteral("无法打开文件");
        case FileErrorKind::ReadFailed: return QStringLiteral("读取文件时出错");
        case FileErrorKind::WriteFailed: return QStringLiteral("无法写入文件");
        case FileErrorKind::CommitFailed: return QStringLiteral("无法替换原文件");
        case FileErrorKind::ChangedMeanwhile: return QStringLiteral("文件刚被其他程序修改");
    }
    return {};
}

QString CannotReadStash(const QString& path, const core::files::FileError& error) {
    // No stash comes near the read limit: a file that large is some other one.
    using core::files::FileErrorKind;
    // The size limit can be reported in either member, so both are checked before the general
    // reason is used.
    const bool tooLarge = error.Kind == FileErrorKind::TooLarge || error.Cause == core::files::FileErrorCause::TooLarge;
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a path that itself contains "%2" would have the reason inserted into it.
    return QStringLiteral("无法读取文件：%1\n%2").arg(path, tooLarge ? QStringLiteral("文件太大，不是共享仓库文件") : Reason(error));
}

QString HistorySetAside(const QString& fileName) {
    return QStringLiteral("历史记录文件已损坏，已保留可读的部分，原文件另存为%1。").arg(fileName);
}

QString CannotSaveDatabase(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法保存物品数据库：%1\n%2\n原文件保持不变，本次的修改未能保存。").arg(path, Reason(error));
}

namespace {

QString Shown(const std::filesystem::path& file) { return QDir::toNativeSeparators(core::files::ToQString(file)); }

}  // namespace

// The texts are parts of a sentence without a closing full stop, because CannotSaveDatabase()
// places them inside its own punctuation, for NotSynced between brackets.
QString DatabaseSaveReason(const SaveError& error) {
    switch (error.Problem) {
        case SaveProblem::None: return {};
        case SaveProblem::FileError:
        // SaveError derives from FileError, so Reason() reads the Cause and Kind of the same
        // object.
        case SaveProblem::NotSynced: return Reason(error);
        case SaveProblem::Locked: return QStringLiteral("另一个程序正在保存数据库文件，等待超时");
        case SaveProblem::ChangedMeanwhile: return QStringLiteral("其他程序一直在修改数据库文件");
        case SaveProblem::NotText:
            return QStringLiteral("数据库文件已不是能按行读取的文本（可能被其他程序存成了UTF-16编码）");
        case SaveProblem::NoOldCopy:
            return QStringLiteral("这个文件只能在原处改写（它有多个硬链接，或所在文件夹不允许新建文件），"
                                  "但无法先保存原内容的副本：%1")
                .arg(Reason(error));
        case SaveProblem::PutBack:
            return QStringLiteral("在原处改写时出错：%1。已写回原来的内容，文件与保存前相同").arg(Reason(error));
        case SaveProblem::MayBeDamaged:
            // OldCopy is filled for this problem, and the message must show it: that copy is where
            // the user can still find the old contents.
            return QStringLiteral("在原处改写时出错：%1。原来的内容也未能写回，文件可能已损坏。原来的内容保存在：%2")
                .arg(Reason(error), Shown(error.OldCopy));
        case SaveProblem::NoHistory: return QStringLiteral("无法写入撤销历史（%1）").arg(Reason(error));
    }
    return {};
}

// What the message promises about the file differs by problem: that it is unchanged may be said
// only where nothing was written. A new SaveProblem needs a case both here and in
// DatabaseSaveReason(), or its text comes out empty.
QString CannotSaveDatabase(const QString& path, const SaveError& error, UnsavedChange change) {
    const QString reason = DatabaseSaveReason(error);
    // The window keeps the change and saves it again; the command-line program ends with it.
    const QString kept = change == UnsavedChange::StaysInList ? QStringLiteral("本次的修改仍在列表中，下次保存时会再试。")
                                                              : QStringLiteral("本次的修改没有保存。");
    switch (error.Problem) {
        case SaveProblem::None: return {};
        // The cast selects the overload for a plain FileError, which has its own closing sentence,
        // so neither reason nor kept is used here.
        case SaveProblem::FileError: return CannotSaveDatabase(path, static_cast<const core::files::FileError&>(error));
        case SaveProblem::Locked:
        case SaveProblem::ChangedMeanwhile:
        case SaveProblem::NotText:
        case SaveProblem::NoOldCopy:
            return QStringLiteral("无法保存物品数据库：%1\n%2。\n原文件保持不变，%3").arg(path, reason, kept);
        // Does not say that the file was left unchanged, since it was written to and then
        // restored; the reason already tells that.
        case SaveProblem::PutBack: return QStringLiteral("无法保存物品数据库：%1\n%2。\n%3").arg(path, reason, kept);
        case SaveProblem::MayBeDamaged: return QStringLiteral("无法保存物品数据库：%1\n%2").arg(path, reason);
        case SaveProblem::NotSynced:
            // The write itself went through, so this is worded as a warning about power loss and
            // leaves out kept.
            return QStringLiteral("物品数据库已写入：%1\n但系统未能确认已存到磁盘（%2），断电时可能丢失。").arg(path, reason);
        case SaveProblem::NoHistory:
            return QStringLiteral("无法撤销或重做：%1\n%2，这一步若写入，下次撤销会再做一遍。\n原文件保持不变。").arg(path, reason);
    }
    return {};
}

// Independent of Problem: the save worked and only its history step is missing. A caller therefore
// has to ask for this text as well as for CannotSaveDatabase(), which returns nothing for such a
// save.
QString DatabaseHistoryNotRecorded(const QString& path, const SaveError& error) {
    if (!error.HistoryNotRecorded) return {};
    return QStringLiteral("物品数据库已保存：%1\n但这次修改未能记入撤销历史（%2），撤销无法撤回它。")
        .arg(path, Reason(error.HistoryNotRecorded));
}

QString DatabaseNotText(const QString& path) {
    return QStringLiteral("无法读取物品数据库：%1\n文件不是能按行读取的文本（可能是UTF-16编码）。").arg(path);
}

QString InterruptedDatabaseSave(const QString& path, const core::DatabaseRecovery& recovery) {
    // The path is filled in here, before the other parts are joined on. The arg() calls below bind
    // tighter than the plus sign, so they work on their own literal and leave a "%1" within this
    // path alone.
    const QString head = QStringLiteral("上次保存物品数据库时程序被中断：%1\n").arg(path);
    switch (recovery.Result) {
        case core::DatabaseRecovery::Outcome::Nothing: return {};
        case core::DatabaseRecovery::Outcome::PutBack: {
            // With no separate copy of the interrupted contents there is no path to show, and
            // LateLines is not mentioned either.
            if (recovery.KeptAt.empty()) return head + QStringLiteral("已恢复为那次保存之前的内容。");
            const QString late = recovery.LateLines == 0
                                     ? QString()
                                     : QStringLiteral("\n中断之后其他程序添加的%1行已保留在文件末尾。").arg(recovery.LateLines);
            return head + QStringLiteral("已恢复为那次保存之前的内容；中断时文件里的内容另存为：%1").arg(Shown(recovery.KeptAt)) + late;
        }
        case core::DatabaseRecovery::Outcome::Failed:
            return head + QStringLiteral("无法恢复（%1），文件可能已损坏。那次保存之前的内容保存在：%2")
                              .arg(Reason(recovery.Error), Shown(recovery.OldCopy));
    }
    return {};
}

// Covers only the two outcomes that wrote nothing although the history had a step. An empty result
// may also mean an ordinary success, an empty history or a failed save, which the caller tells
// apart by Taken and Error.
QString DatabaseStepNotTaken(bool undo, const QString& label, const StepOutcome& outcome) {
    if (outcome.Refusal == StepRefusal::ChangeNotFound) {
        return (undo ? QStringLiteral("无法撤销“%1”：文件中已找不到这一步的修改") : QStringLiteral("无法重做“%1”：文件中已找不到这一步的修改"))
            .arg(label);
    }
    if (outcome.Taken && outcome.ChangedNothing) {
        return (undo ? QStringLiteral("无需撤销“%1”：文件中已没有这一步的修改") : QStringLiteral("无需重做“%1”：文件中已有这一步的修改"))
            .arg(label);
    }
    return {};
}

// Chained arg() calls do no harm with numbers, which bring in no new place markers: 3 and 2 give
// "新增3件，跳过2件重复".
QString MergeSummary(int added, int skipped) { return QStringLiteral("新增%1件，跳过%2件重复").arg(added).arg(skipped); }

QString DuplicatesToRemove(int count) { return QStringLiteral("将删除%1件重复条目").arg(count); }

QString CannotReadOtherDatabase(const QString& path, const OtherDatabase& other) {
    // Checked before Error, because a file that was read but is not lines of text needs its own
    // explanation.
    if (other.NotText) return DatabaseNotText(path);
    return QStringLiteral("无法读取物品数据库：%1\n%2").arg(path, Reason(other.Error));
}

QString ExportOutcome(const QString& path, int count, const core::files::FileError& error) {
    // The count is turned into a string so that it can share one arg() call with the path.
    if (!error) return QStringLiteral("已导出%1件条目：%2").arg(QString::number(count), path);
    if (ExportTargetExists(error)) return QStringLiteral("文件已存在：%1\n没有导出，原有的文件保持不变。").arg(path);
    return QStringLiteral("无法导出条目：%1\n%2").arg(path, Reason(error));
}

// action is the verb placed after "无法", so it must read on from there. An empty result means that
// there is no failure to show, which includes having nothing to undo or redo.
QString CommitFailed(const QString& action, const QString& path, const core::backup::CommitResult& result) {
    using core::backup::CommitStatus;
    switch (result.Status) {
        case CommitStatus::Ok:
        case CommitStatus::NothingToUndo:
        case CommitStatus::NothingToRedo: return {};
        // This text and the next are fixed and name neither the action nor the path.
        case CommitStatus::FileMissing: return kFileMissing;
        case CommitStatus::ChangedOnDisk: return kChangedOutside;
        case CommitStatus::ReadFailed:
        case CommitStatus::WriteFailed:
            return QStringLiteral("无法%1：%2\n%3\n文件保持不变。").arg(action, path, Reason(result.Error));
        case CommitStatus::WriteUndone:
            return QStringLiteral("无法%1：%2\n%3\n写入中途失败，已写回原来的内容，文件与修改前相同。")
                .arg(action, path, Reason(result.Error));
        case CommitStatus::MaybeDamaged:
            // Backup names the backup that holds the old contents, so the user is pointed to the
            // ways of getting them back.
            return QStringLiteral("无法%1：%2\n%3\n写入中途失败，文件可能已损坏。原来的内容保存在备份“%4”中，"
                                  "可以用“撤销”或“从备份恢复…”找回。")
                .arg(action, path, Reason(result.Error), QString::fromStdString(result.Backup));
        case CommitStatus::BackupFailed:
            return QStringLiteral("无法%1：%2\n无法保存备份：%3\n为免丢失数据，文件保持不变。")
                .arg(action, path, Reason(result.Error));
        case CommitStatus::LockFailed:
            return QStringLiteral("无法%1：%2\n另一个程序正在修改此文件，请稍后再试。").arg(action, path);
        case CommitStatus::NoSuchBackup:
            return QStringLiteral("无法%1：%2\n该备份已不存在或无法读取。").arg(action, path);
        case CommitStatus::DamagedBackup:
            return QStringLiteral("无法%1：%2\n备份已损坏：%3\n备份的内容与保存时不同，没有写入，文件保持不变。")
                .arg(action, path, QString::fromStdString(result.Backup));
    }
    return {};
}

// nullopt means that there is no message, not that the import was accepted: OddLength is a refusal
// and still gives none.
std::optional<QString> RefusalMessage(core::ImportRefusal refusal) {
    using core::ImportRefusal;
    switch (refusal) {
        case ImportRefusal::None:
        case ImportRefusal::OddLength: return std::nullopt;
        case ImportRefusal::NotHex:
            return QStringLiteral("导入数据只能由十六进制数字（0-9、A-F）组成，不能含有空格、换行或其他字符。");
        case ImportRefusal::TooShort:
            return QStringLiteral("导入数据太短：一件物品至少要有7个字节（14个十六进制数字）。");
        case ImportRefusal::CountOutOfRange: return QStringLiteral("导入数量超出了所选位置能放下的数量。");
        case ImportRefusal::NotAStash: return QStringLiteral("这个文件已经不是共享仓库文件（文件头不是“JM”）。");
        case ImportRefusal::RecordCountFull:
            return QStringLiteral("导入后共享仓库的物品数量将超过%1件。").arg(core::kMaxRecordCount);
        case ImportRefusal::RowByteOverflow:
            return QStringLiteral("导入数据的第7个字节太大，放到所选的行时会溢出。");
        case ImportRefusal::WouldBreakStash:
            return QStringLiteral(
                "导入后共享仓库将无法正确读取：导入数据不是一件完整的物品，或者共享仓库文件本身有误。");
    }
    return std::nullopt;
}

std::optional<QString> EditRefusalMessage(core::EditRefusal refusal) {
    using core::EditRefusal;
    switch (refusal) {
        case EditRefusal::None: return std::nullopt;
        case EditRefusal::NotLoaded:
            return QStringLiteral("共享仓库文件头中的物品数量与文件内容不符，不能逐件修改。可以清空、撤销或从备份恢复。");
        case EditRefusal::NoSuchRecord: return QStringLiteral("所选物品已不在共享仓库中。");
        case EditRefusal::OffGrid: return QStringLiteral("物品只能放在10×10的格子内（X和Y都是0到9）。");
        case EditRefusal::PositionOverflow: return QStringLiteral("物品的第7个字节太大，放到所选的行时会溢出。");
        case EditRefusal::WouldBreakStash:
            return QStringLiteral("这样修改后共享仓库将无法正确读取（会多出或少掉物品），所以没有修改。");
    }
    return std::nullopt;
}

// Fields are checked in the order of the array and only the first problem found is reported, so an
// entry with two bad fields gives the second message after the first is corrected. Within a field,
// "|" comes first, then line breaks, then other control characters.
std::optional<QString> UnstorableFieldMessage(const core::DatabaseEntry& entry, LineBreaks breaks) {
    struct Field {
        const char* label;
        const std::string* text;
    };
    // Holds pointers into entry instead of copies of its strings, which is enough because the
    // array does not outlive the call.
    const std::array<Field, 4> fields = {Field{"名称", &entry.Name}, Field{"占位大小", &entry.Size},
                                         Field{"描述", &entry.Description}, Field{"数据", &entry.Data}};
    for (const Field& field : fields) {
        if (field.text->find('|') != std::string::npos) {
            return QStringLiteral("“%1”中含有“|”，数据库文件无法保存这个字符。请修改后再保存。")
                .arg(QString::fromUtf8(field.label));
        }
        // Where only CR LF ends a line, a lone CR or LF can be part of a field: "a\nb" passes with
        // LineBreaks::CrLf and is refused otherwise, while "a\r\nb" is refused in both.
        const bool breaksLine = breaks == LineBreaks::CrLf ? field.text->find("\r\n") != std::string::npos
                                                           : field.text->find_first_of("\r\n") != std::string::npos;
        if (breaksLine) {
            const char* text = breaks == LineBreaks::CrLf ? "“%1”中含有回车换行，数据库文件无法保存。请修改后再保存。"
                                                          : "“%1”中含有换行，数据库文件无法保存。请修改后再保存。";
            return QString::fromUtf8(text).arg(QString::fromUtf8(field.label));
        }
        const bool control = std::ranges::any_of(*field.text, [](char c) {
            const bool lineBreak = c == '\r' || c == '\n';  // refused above where they are not storable
            // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be
            // negative and so below 0x20. The first byte of "名", 0xE5, would count as -27 instead
            // of 229, and every Chinese name would be refused. A tab, 0x09, is refused, as is
            // 0x7F, which lies above the range tested first.
            return (static_cast<unsigned char>(c) < 0x20 && !lineBreak) || c == 0x7F;
        });
        if (control) {
            return QStringLiteral("“%1”中含有制表符或其他控制字符，数据库文件无法保存。请修改后再保存。")
                .arg(QString::fromUtf8(field.label));
        }
    }
    return std::nullopt;
}

}  // namespace document::messages
