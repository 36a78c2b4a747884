// Renders the main window and its two dialogs with a sample stash to PNG files for the README:
//   qx7-screenshots <output folder>
// The sample stash is made here by the tool's own code; the database is a scratch copy.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <span>
#include <tuple>

#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "core/stash/stash_file.h"
#include "ui/common/fonts.h"
#include "ui/common/user_dialogs.h"
#include "ui/details_window/details_window.h"
#include "ui/import_window/import_window.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/stash_grid_view.h"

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

// For the names and footprints: a rune (1X1), a charm (1X3) and a shield (2X2) named by the
// database, a record it does not know, and a rune lying under the shield.
const char kIdentifyDatabase[] =
    "伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n"
    "小护身符|1X3|+1 技能|1008800005004862\r\n"
    "圆盾|2X2|防御 +35|1001A00005000822AA\r\n";

std::vector<std::uint8_t> IdentifyStash() {
    const std::vector<std::uint8_t> rune = {0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8, 0x7C, 0xEF, 0x03};
    const std::vector<std::uint8_t> charm = {0x10, 0x08, 0x80, 0x00, 0x05, 0x00, 0x48, 0x62};
    const std::vector<std::uint8_t> shield = {0x10, 0x01, 0xA0, 0x00, 0x05, 0x00, 0x08, 0x22, 0xAA};
    const std::vector<std::uint8_t> unknown = {0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x08, 0x33};
    const std::tuple<const std::vector<std::uint8_t>*, int, int> records[] = {
        {&rune, 0, 0}, {&rune, 1, 0}, {&charm, 3, 0}, {&charm, 4, 0}, {&shield, 6, 1},
        {&rune, 7, 2}, {&shield, 1, 4}, {&unknown, 5, 6}, {&charm, 8, 6}, {&rune, 2, 8}};
    std::vector<std::uint8_t> bytes = {core::kMarkFirst, core::kMarkSecond, std::size(records), 0};
    for (const auto& [record, x, y] : records) {
        std::vector<std::uint8_t> copy = *record;
        core::EncodePosition(copy, x, y);
        bytes.insert(bytes.end(), copy.begin(), copy.end());
    }
    return bytes;
}

// A press on one cell of the grid and a move to another, as a drag with the mouse is.
void PressAndDrag(ui::StashGridView& grid, QPoint from, QPoint to) {
    const auto send = [&](QEvent::Type type, QPoint cell, Qt::MouseButton button) {
        const QPointF at = ui::StashGridView::CellRect(cell.x(), cell.y()).center();
        QMouseEvent event(type, at, grid.mapToGlobal(at), button, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&grid, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton);
}

// A window and the dialog open beside it, as they stand on the screen, in one picture.
bool SaveWithDialog(QWidget& window, QWidget& dialog, const QString& path) {
    QApplication::processEvents();
    const QRect windowArea(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect dialogArea(dialog.mapToGlobal(QPoint(0, 0)), dialog.size());
    const QRect both = windowArea.united(dialogArea);
    QImage picture(both.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(windowArea.topLeft() - both.topLeft(), window.grab());
    painter.drawPixmap(dialogArea.topLeft() - both.topLeft(), dialog.grab());
    painter.end();
    const bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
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
    const core::DatabaseEntry seed = window.DatabaseRows().Rows()[0].ToEntry();
    ui::Form2 details(ui::SelectedItem{ui::Page::Database, {}, seed}, dialogs, &window);
    ok = Save(details, out + "/details-window.png") && ok;
    details.hide();

    const ui::SelectedItem stashRow{ui::Page::Stash, QString::fromStdString(recordHex), {}};
    ui::Form3 import(ui::ImportRequest{stashRow, core::files::ToQString(stash)}, dialogs, &window);
    ok = Save(import, out + "/import-window.png") && ok;
    import.hide();
    window.hide();

    // Names, footprints, an overlap and a selection.
    QTemporaryDir named;
    const auto namedStash = core::files::ToPath(named.filePath("named.qxs"));
    core::files::ReplaceFile(namedStash, IdentifyStash());
    const std::string database = kIdentifyDatabase;
    core::files::ReplaceFile(core::files::ToPath(named.filePath("database.txt")),
                             std::span(reinterpret_cast<const std::uint8_t*>(database.data()), database.size()));
    ScriptedDialogs namedDialogs(core::files::ToQString(namedStash));
    ui::QtDialogLauncher namedLauncher(namedDialogs);
    ui::Form1 identify(core::files::ToPath(named.path() + "/"), namedDialogs, namedLauncher);
    identify.Form_Load();
    identify.Cmd_open_Click();
    identify.LV_stash->selectRow(6);
    ok = Save(identify, out + "/identify.png") && ok;

    // Two records dragged together: the shield onto free cells, the charm onto the other shield.
    identify.SelectRecords(std::vector<std::size_t>{2, 4});
    PressAndDrag(*identify.Pic_stash, {6, 1}, {5, 4});
    ok = Save(identify, out + "/move.png") && ok;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(identify.Pic_stash, &escape);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), identify.Pic_stash->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(identify.Pic_stash, &release);

    // Four 2X2 copies of the rune from (6, 0), with the shield in the way, while the import
    // window is open beside the grid: both windows in one picture.
    identify.LV_stash->selectRow(0);
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<ui::Form3*>(QApplication::activeModalWidget());
        if (window == nullptr) return;
        window->Combo_size->setCurrentText(QStringLiteral("2X2"));
        window->Combo_X->setCurrentText(QStringLiteral("6"));
        window->TXT_num->setText(QStringLiteral("4"));
        QApplication::processEvents();
        QImage picture = identify.grab().toImage();
        QPainter painter(&picture);
        painter.drawPixmap(identify.mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->grab());
        painter.end();
        const QString path = out + "/import-preview.png";
        ok = picture.save(path) && ok;
        std::printf("wrote %s\n", qPrintable(path));
        window->reject();
    });
    identify.Cmd_insert_Click();

    // The find bar: "护身" matches the three charms; the other records fade on the grid.
    identify.Act_find_Click();
    identify.Bar_find->Field->setText(QStringLiteral("护身"));
    ok = Save(identify, out + "/search.png") && ok;
    identify.HideFindBar();

    // The history: the shield at (6, 1) removed, then a rune put in at (8, 2); the state before
    // both previewed from the history view, the shield it would bring back outlined green and
    // the rune it would take out red.
    identify.SelectRecords(std::vector<std::size_t>{4});
    identify.Act_removeFromStash_Click();
    identify.DropEntryAt(0, QPoint(8, 2));
    QTimer::singleShot(0, [&] {
        QWidget* view = QApplication::activeModalWidget();
        auto* backups = view ? view->findChild<QTableWidget*>(QStringLiteral("LV_backups")) : nullptr;
        if (backups == nullptr) return;
        backups->selectRow(2);  // below the current state and the state before the rune
        ok = SaveWithDialog(identify, *view, out + "/history.png") && ok;
        view->close();
    });
    identify.Act_restore_Click();
    return ok ? 0 : 1;
}
