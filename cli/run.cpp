/*
 * Maps a parsed command line to the code that carries it out and hands back that code's exit code
 * unchanged. Help and version are answered here; the other commands go to a handler that receives
 * the same invocation, context and streams. Results gather in the shared Streams, where long
 * listings such as find and diff check the size after a record and let Flush empty the buffer into
 * OutFile. Run does no final flush, so text can still be waiting in Out when it returns, and its
 * caller has to write that out.
 */
#include "cli/run.h"

#include "cli/commands.h"

namespace cli {

// One raw literal, so line breaks and indents are printed as typed, and an ASCII closing
// parenthesis directly followed by a straight double quote would end it early. The text starts
// right after the opening parenthesis to avoid a blank first line. Nothing ties it to the switch
// in Run: a new command, option or exit code has to be added here by hand.
std::string HelpText() {
    return R"(用法：qx7-stash 命令 [选项]

查看、查找、比较、导入、移动、整理、删除和清空共享仓库文件（.qxs）中的物品，读取、扩充、合并、导出和去重物品数据库。
与“QX7共享仓库工具”使用同一个数据文件夹：同一个 database.txt，同一套备份和撤销记录。

命令：
  list 文件 [--json] [--db 路径]
      列出文件中的物品。文本格式：第一行“结果<TAB>文件头数量<TAB>找到数量”，
      之后每件物品一行“x<TAB>y<TAB>偏移<TAB>字节数<TAB>数据<TAB>名称”。
  find 文本 [文件…] [--json] [--db 路径]
      查找名称、占位、描述或数据含有该文本的物品（不区分英文大小写；数据按十六进制查找，
      忽略空格，如“0a 1b”）。先列出匹配的数据库条目，每条一行，格式同“db list”；
      再列出各文件中匹配的物品，每件一行“文件<TAB>x<TAB>y<TAB>偏移<TAB>名称”。
      --json 输出一个对象，“entries”为条目，“records”为物品。没有匹配时也返回0。
  diff 文件 另一个文件 [--json] [--db 路径]
  diff 文件 --backup 备份名 [--json] [--db 路径]
      比较共享仓库的两个状态，列出不同的物品；给出 --backup 时比较该文件的这个备份（在前）和文件本身（在后）。
      物品按数据配对，与在文件中的先后无关。
      每件一行，依次为新增的“added<TAB>x,y<TAB>名称”、删除的“removed<TAB>x,y<TAB>名称”、
      移到其他格子的“moved<TAB>x,y<TAB>新x,新y<TAB>名称”和数据改变的“changed<TAB>x,y<TAB>名称”；
      数据库中没有的物品名称为空。--json 输出一个对象，“added”“removed”“moved”“changed”为四个列表。
      有无不同都返回0。
  import 文件 (--data 数据 | --entry 名称) --size 占位 --at X,Y [--count 数量] [--free] [--dry-run] [--db 路径]
      把一件物品导入若干份。占位为 1X1、1X2、1X3、1X4、2X2、2X3、2X4 之一；
      --entry 使用数据库中第一个同名条目的数据和占位；--count 默认为能放下的最大数量；
      --free 只放到没有物品的空位：按同样的顺序跳过被占的位置，放下的件数在标准错误中说明，
      一件也放不下时不导入（退出码4）；
      --dry-run 只显示将占用的格子以及与现有物品重叠的格子，不写入文件。
  move 文件 --offset 偏移 --to X,Y [--dry-run]
      把偏移处的一件物品移到格子(X, Y)，X和Y为0到9。偏移即“list”列出的偏移。
      --dry-run 只显示“move<TAB>x<TAB>y<TAB>偏移<TAB>新x<TAB>新y”，不写入文件。
  remove 文件 --offset 偏移[,偏移…] [--dry-run]
      删除偏移处的物品，多个偏移以逗号分隔。
      --dry-run 只为每件将删除的物品显示一行“remove<TAB>x<TAB>y<TAB>偏移<TAB>字节数<TAB>数据”，不写入文件。
  arrange 文件 [--dry-run] [--db 路径]
      整理共享仓库：把重叠或超出格子的物品移到第一个能放下的空位（从左到右、从上到下），
      放不下的留在原处；作为一步写入，可以撤销。没有可移动的物品时不写入文件。
      --dry-run 只为每件将移动的物品显示一行“偏移<TAB>名称<TAB>x<TAB>y<TAB>新x<TAB>新y”，
      再为放不下的物品显示“noroom<TAB>偏移<TAB>名称<TAB>x<TAB>y”，
      为不在格子上的物品显示“offgrid<TAB>偏移<TAB>名称<TAB>x<TAB>y”，不写入文件。
  clear 文件
      清空共享仓库。
  undo 文件
      撤销对该文件的上一次修改（本程序或窗口程序所做的修改）；再次运行则继续向前撤销。
  redo 文件
      重做上一次撤销的修改。
  history 文件 [--json]
      列出该文件可以恢复的状态，与窗口的历史记录相同，从最新到最早，每个状态一行“标记<TAB>时间<TAB>状态<TAB>备份名”：
      第一行是文件现在的状态“当前”，标记为“*”，其余为空格；其余每个状态以其后发生的修改命名
      （如“删除 圆盾 (6,1) 之前”，即恢复它会撤回的修改），历史未记录的备份也列出。
      时间为备份的本地时间“yyyy-MM-dd HH:mm:ss”；只在文件中的状态时间和备份名为“-”。
      --json 输出一个列表，每个状态一个对象，含“time”“state”“backup”“current”“recorded”。
  restore 文件 --backup 备份名
      把该文件的一个备份（备份名即“history”列出的备份名）写回文件，作为新的一步，可以撤销。
      不是该文件的备份时不写入（退出码4）。
  db list [--json] [--db 路径]
      列出物品数据库的条目。
  db add --name 名称 --size 占位 --data 数据 [--description 描述] [--db 路径]
      在物品数据库末尾添加一个条目。
  db edit --name 名称 [--new-name 新名称] [--size 占位] [--description 描述] [--data 数据] [--db 路径]
      修改第一个名为该名称的条目，只改给出的字段，条目留在原处，并显示修改后的条目（格式同“db list”）。
      没有这样的条目时不修改（退出码4）；没有要改的字段时不写入。该条目已被其他程序修改或删除时，
      其他程序的修改保留，修改后的条目作为新条目加到末尾。
  db merge 另一个数据库 [--dry-run] [--json] [--db 路径]
      把另一位玩家的物品数据库合并进来：数据（按物品模板，不计位置和大小写）已有的条目跳过，
      其余按原顺序加到末尾；名称已被占用时改名为“名称 (2)”“名称 (3)”…。
      每个新增条目一行“add<TAB>条目”，每个跳过的条目一行“skip<TAB>条目”，条目格式同“db list”；
      --json 输出一个对象，“added”为新增的条目（改名后），“skipped”为跳过的条目。
      标准错误中说明新增和跳过的件数。--dry-run 只显示，不写入数据库文件。
  db export --out 文件 [--name 文本] [--db 路径]
      把名称含有该文本的条目（不给 --name 时为全部条目）导出为新文件，格式为其他玩家的工具
      读取的格式（UTF-8 带 BOM，每行以回车换行结束）。文件已存在时不导出（退出码4），原文件保持不变。
  db dedupe [--dry-run] [--db 路径]
      删除重复的条目：数据与前面某个条目是同一物品的条目，每件物品保留最早的一条。
      每个将删除的条目一行“remove<TAB>条目”。--dry-run 只显示，不写入数据库文件。
  db undo [--db 路径]
  db redo [--db 路径]
      撤销数据库最近的一次修改（添加、编辑、删除、合并、删除重复，无论由本程序还是工具窗口
      所做），或重做最近撤销的修改。其他程序此后对文件的修改保留。没有可撤销或重做的修改时
      退出码为4。数据库的历史保存在数据库文件所在文件夹的 backups 中，与共享仓库的备份一起清理。

选项：
  --db 路径      使用另一个物品数据库文件，而不是数据文件夹中的 database.txt
  --json         以 JSON 格式输出
  -h, --help     显示本帮助
  --version      显示版本

每次修改共享仓库之前都会先保存备份；备份失败则不做修改。

退出码：
  0  成功
  1  文件无法读取或写入（包括备份失败）
  2  用法错误（未知的命令或选项、缺少参数、数字不是整数）
  3  共享仓库文件格式错误，无法载入
  4  被拒绝（数据库无法保存的字段、无法导入的数据、超出范围的数量、没有空位、不是物品开头的偏移、
     超出格子的目标、改动后无法按原样读回的文件、没有可撤销或重做的修改、不是该文件的备份、已存在的导出文件）
)";
}

// Writes whatever Out holds, not exact chunks: if a record takes Out from 65,500 to 65,700 bytes,
// FlushWhenLarge sees at least 65,536 and all 65,700 go out together. Without an OutFile the text
// must stay in Out, since that is then its only copy.
void Streams::Flush() {
    if (!OutFile || Out.empty()) return;
    std::fwrite(Out.data(), 1, Out.size(), OutFile);
    Out.clear();
}

// Operand counts are not checked here, so the invocation must already have them: find takes
// Operands.front(), and diff without --backup reads at(1), which throws when there is no second
// operand.
ExitCode Run(const Invocation& invocation, const Context& context, Streams& streams) {
    switch (invocation.Which) {
        // Help and version use neither DataFolder nor any stash or database, so they work even
        // where those cannot be read.
        case Command::Help: streams.Out += HelpText(); return ExitCode::Ok;
        case Command::Version: streams.Out += "qx7-stash " + context.Version + '\n'; return ExitCode::Ok;
        case Command::List: return ListStash(invocation, context, streams);
        case Command::Find: return FindInStashes(invocation, context, streams);
        case Command::Diff: return DiffStashes(invocation, context, streams);
        case Command::Import: return ImportIntoStash(invocation, context, streams);
        // Move and remove parse their numbers before opening the stash: "--offset 12a" gives Usage
        // even if the file is missing, while a well-formed offset that starts no record gives
        // Refused after loading.
        case Command::Move: return MoveInStash(invocation, context, streams);
        case Command::Remove: return RemoveFromStash(invocation, context, streams);
        case Command::Arrange: return ArrangeStash(invocation, context, streams);
        case Command::Clear: return ClearStash(invocation, context, streams);
        case Command::Undo: return UndoStash(invocation, context, streams);
        case Command::Redo: return RedoStash(invocation, context, streams);
        case Command::History: return ShowStashHistory(invocation, context, streams);
        case Command::Restore: return RestoreStashBackup(invocation, context, streams);
        case Command::DbList: return ListDatabase(invocation, context, streams);
        case Command::DbAdd: return AddToDatabase(invocation, context, streams);
        case Command::DbMerge: return MergeIntoDatabase(invocation, context, streams);
        case Command::DbExport: return ExportFromDatabase(invocation, context, streams);
        case Command::DbDedupe: return DedupeDatabase(invocation, context, streams);
        case Command::DbEdit: return EditDatabaseEntry(invocation, context, streams);
        case Command::DbUndo: return UndoDatabase(invocation, context, streams);
        case Command::DbRedo: return RedoDatabase(invocation, context, streams);
    }
    // Reached only if Which matches no case. Leaving out a default label lets compilers warn when
    // a new Command has no case.
    return ExitCode::Usage;
}

}  // namespace cli
