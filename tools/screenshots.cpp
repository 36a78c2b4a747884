// Renders the main window and its two dialogs with a sample stash to PNG files for the README:
//   qx7-screenshots <output folder>
// The sample stash is made here by the tool's own code; the database is a scratch copy.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "core/stash/stash_file.h"
#include "ui/common/fonts.h"
#include "ui/common/user_dialogs.h"
#include "ui/details_window/details_window.h"
#include "ui/import_window/import_window.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"
#include "ui/main_window/row_list_view.h"

namespace {

// Answers the file dialog with one path and keeps message boxes off the picture.
class ScriptedDialogs final : public ui::UserDialogs {
public:
    explicit ScriptedDialogs(QString file) : file_(std::move(file)) {}
    void ShowMessage(QWidget*, const QString&, const QString&) override {}
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    QString AskOpenFile(QWidget*, const QString&, const QString&) override { return file_; }
    void SetClipboardText(const QString&) override {}

private:
    QString file_;
};

// A few copies of the seed record and a two-byte-longer variant, spread over the grid.
std::vector<std::uint8_t> SampleStash() {
    const std::vector<std::uint8_t> rune = {0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8, 0x7C, 0xEF, 0x03};
    const std::vector<std::uint8_t> charm = {0x10, 0x08, 0x80, 0x00, 0x05, 0x00, 0x48, 0x6D, 0x4F, 0x02, 0x20, 0x31};
    const std::pair<int, int> cells[] = {{0, 0}, {1, 0}, {2, 0}, {5, 2}, {6, 2}, {3, 5}, {8, 7}, {9, 9}};
    std::vector<std::uint8_t> bytes = {core::kMarkFirst, core::kMarkSecond, std::size(cells), 0};
    int n = 0;
    for (const auto& [x, y] : cells) {
        std::vector<std::uint8_t> record = (n++ % 3 == 2) ? charm : rune;
        core::EncodePosition(record, x, y);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

bool Save(QWidget& widget, const QString& path) {
    widget.show();
    QApplication::processEvents();
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::InstallFontSubstitutions();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    QTemporaryDir scratch;
    const auto stash = core::files::ToPath(scratch.filePath("sample.qxs"));
    core::files::ReplaceFile(stash, SampleStash());

    ScriptedDialogs dialogs(core::files::ToQString(stash));
    ui::QtDialogLauncher launcher(dialogs);
    ui::Form1 window(core::files::ToPath(scratch.path() + "/"), dialogs, launcher);
    window.Form_Load();
    window.Cmd_open_Click();
    window.LV_stash->selectRow(3);
    bool ok = Save(window, out + "/main-window.png");

    // Each dialog shown without its modal loop, on what the main window would hand it.
    const std::string recordHex = window.StashRows().ItemHex(3);
    const core::DatabaseEntry& seed = window.DatabaseRows().Rows().front();
    ui::Form2 details(ui::SelectedItem{ui::Page::Database, {}, seed}, dialogs, &window);
    ok = Save(details, out + "/details-window.png") && ok;
    details.hide();

    const ui::SelectedItem stashRow{ui::Page::Stash, QString::fromStdString(recordHex), {}};
    ui::Form3 import(ui::ImportRequest{stashRow, core::files::ToQString(stash)}, dialogs, &window);
    ok = Save(import, out + "/import-window.png") && ok;
    return ok ? 0 : 1;
}
