// The three windows from the keyboard alone: Return and Enter press the focused button once and
// nothing anywhere else, open a list's selected row as a double-click does; Ctrl+C in a list
// copies through the copy command; Escape closes nothing; Tab reaches every control; the grid's
// focus cell moves with the arrows and acts as the mouse does; screen readers find names.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <memory>

#include "core/files/qt_path.h"
#include "dialog_driving.h"
#include "hex_bytes.h"
#include "sample_files.h"
#include "keyboard_driving.h"
#include "main_window_fixture.h"
#include "sample_rows.h"
#include "sample_stash.h"
#include "scratch_dir.h"
#include "ui/common/fonts.h"
#include "ui/common/wrapping_button.h"
#include "ui/details_window/details_window.h"
#include "ui/import_window/import_window.h"
#include "ui/main_window/grid_keys.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::Bytes;
using testing_support::FocusOn;
using testing_support::HoldKey;
using testing_support::Key;
using testing_support::MainWindowFixture;
using testing_support::ReadBytes;
using ui::Page;

using testing_support::kTwoRecords;
using testing_support::kTwoEntries;

namespace {

// The item data the two records are listed with.
const QString kRow0Hex = QStringLiteral("1000A0000500F8");
const QString kRow1Hex = QStringLiteral("1000A00005A0F87C");
const auto kEmptyStash = Bytes("4A 4D 00 00");

Key KeyNamed(const QString& name) {
    if (name == "Return") return testing_support::kReturn;
    if (name == "Enter") return testing_support::kEnter;
    if (name == "Space") return Key{Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
    return testing_support::kEscape;
}

QImage Render(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect Difference(const QImage& a, const QImage& b) {
    QRect differing;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) differing |= QRect(x, y, 1, 1);
        }
    }
    return differing;
}

// Presses a key on the grid once, as the user does.
void Press(ui::StashGridView* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(grid, key, modifiers);
}

// Moves the grid's focus cell from (0, 0) to cell with the arrow keys.
void GoTo(ui::StashGridView* grid, QPoint cell) {
    for (int i = 0; i < 9; ++i) Press(grid, Qt::Key_Left);
    for (int i = 0; i < 9; ++i) Press(grid, Qt::Key_Up);
    for (int x = 0; x < cell.x(); ++x) Press(grid, Qt::Key_Right);
    for (int y = 0; y < cell.y(); ++y) Press(grid, Qt::Key_Down);
    QCOMPARE(grid->FocusCell(), cell);
}

// The main window over the grid's sample stash, shown, with the grid given the focus.
struct GridScene {
    GridScene() {
        tool.Open("sample.qxs", testing_support::SampleStash());
        grid = tool.window->Pic_stash;
        FocusOn(tool.window.get(), grid);
    }
    MainWindowFixture tool{testing_support::kNamingDatabase};
    ui::StashGridView* grid = nullptr;
};

// Catches the context-menu events a widget gets.
class ContextMenuCatcher final : public QObject {
public:
    explicit ContextMenuCatcher(QWidget* widget) { widget->installEventFilter(this); }
    struct Caught {
        QContextMenuEvent::Reason reason;
        QPoint pos;
    };
    std::vector<Caught> caught;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) {
            const auto* menu = static_cast<QContextMenuEvent*>(event);
            caught.push_back({menu->reason(), menu->pos()});
            return true;  // taken here: the grid's real menu would wait for a choice
        }
        return false;
    }
};

// One of the three windows, opened as the user meets it: the main window with two database
// entries and a stash of two records loaded (the stash page shown, its first row selected);
// the details window on the seed entry; the import window on a stash row, over an empty stash.
struct Scene {
    explicit Scene(const QString& name) {
        if (name == "Form1") {
            tool = std::make_unique<MainWindowFixture>(kTwoEntries);
            stash = tool->Open("two.qxs", kTwoRecords);
            window = tool->window.get();
        } else if (name == "Form2") {
            details = std::make_unique<ui::Form2>(testing_support::DatabaseRow(testing_support::kSeedEntry), dialogs);
            window = details.get();
        } else {
            stash = dir.Write("stash.qxs", kEmptyStash);
            const ui::ImportRequest request{testing_support::StashRow(testing_support::kSeedAt3_5),
                                            core::files::ToQString(stash)};
            import = std::make_unique<ui::Form3>(request, dialogs);
            window = import.get();
        }
    }

    // The control by the name the program gives it.
    QWidget* Control(const QString& name) const {
        if (!tool) return window->findChild<QWidget*>(name);
        for (const auto& [controlName, control] : MainWindowControls()) {
            if (controlName == name) return control;
        }
        return nullptr;
    }

    // The main window's controls that take focus, by name, in their tab order.
    QList<std::pair<QString, QWidget*>> MainWindowControls() const {
        const ui::Form1& w = *tool->window;
        return {{"TXT_fn", w.TXT_fn},           {"Cmd_open", w.Cmd_open},     {"Pic_stash", w.Pic_stash},
                {"SSTab1", w.SSTab1_tabs},      {"LV_stash", w.LV_stash},     {"Cmd_copy", w.Cmd_copy},
                {"LV_database", w.LV_database}, {"Cmd_del", w.Cmd_del},       {"Cmd_insert", w.Cmd_insert},
                {"Cmd_clear", w.Cmd_clear},     {"Cmd_exit", w.Cmd_exit}};
    }

    QString NameOf(const QWidget* control) const {
        for (const auto& [name, widget] : MainWindowControls()) {
            if (widget == control) return name;
        }
        return control ? control->objectName() : QString();
    }

    testing_support::ScratchDir dir;
    testing_support::FakeDialogs dialogs;
    std::unique_ptr<MainWindowFixture> tool;
    std::unique_ptr<ui::Form2> details;
    std::unique_ptr<ui::Form3> import;
    std::filesystem::path stash;
    QWidget* window = nullptr;
};

// The captions of the window's buttons, in the order they were clicked from now on.
class ClickRecorder {
public:
    explicit ClickRecorder(const QWidget* window) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            QObject::connect(button, &QPushButton::clicked, &context_, [this, button] { clicked << button->text(); });
        }
    }
    QStringList clicked;

private:
    QObject context_;  // ends the connections with the recorder
};

// What a button's press does, checked on the scene after it.
using Effect = std::function<void(Scene&)>;

struct ButtonCase {
    const char* window;
    const char* button;
    Effect effect;
};

// Every button of the three windows and what one press of it does.
const std::vector<ButtonCase>& ButtonCases() {
    static const std::vector<ButtonCase> cases = {
        {"Form1", "Cmd_open", [](Scene& s) { QCOMPARE(s.tool->dialogs.askedFilters.size(), qsizetype(2)); }},
        {"Form1", "Cmd_copy",
         [](Scene& s) {
             QCOMPARE(s.tool->dialogs.clipboard, std::vector<QString>{kRow0Hex});
             QCOMPARE(s.tool->LastMessage(), QStringLiteral("已复制"));
         }},
        {"Form1", "Cmd_del", [](Scene& s) { QCOMPARE(s.tool->StashRowCount(), 1); }},
        {"Form1", "Cmd_insert", [](Scene& s) { QCOMPARE(s.tool->launcher.imports.size(), std::size_t(1)); }},
        {"Form1", "Cmd_clear",
         [](Scene& s) {
             QCOMPARE(ReadBytes(s.stash), kEmptyStash);
             QCOMPARE(s.tool->StashRowCount(), 0);
         }},
        {"Form1", "Cmd_exit", [](Scene& s) { QVERIFY(!s.window->isVisible()); }},
        {"Form2", "Cmd_add",
         [](Scene& s) {
             QCOMPARE(s.details->result(), int(QDialog::Accepted));
             QCOMPARE(s.details->SavedEntry(), std::optional(testing_support::kSeedEntry));
         }},
        {"Form2", "Cmd_close",
         [](Scene& s) {
             QCOMPARE(s.details->result(), int(QDialog::Rejected));
             QVERIFY(!s.details->SavedEntry());
         }},
        {"Form3", "Cmd_insert",
         [](Scene& s) {
             // A second press would have doubled the count and the copies.
             QVERIFY(s.import->Inserted());
             const std::vector<std::uint8_t> written = ReadBytes(s.stash);
             QCOMPARE(written.size(), std::size_t(4 + 100 * 10));
             QCOMPARE(written[2], std::uint8_t(100));
         }},
        {"Form3", "Cmd_close",
         [](Scene& s) {
             QVERIFY(!s.import->Inserted());
             QCOMPARE(ReadBytes(s.stash), kEmptyStash);
         }},
    };
    return cases;
}

}  // namespace

Q_DECLARE_METATYPE(Effect)
Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(ui::GridKeyAction)

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ui::InstallFontSubstitutions();
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // ---- buttons ----

    void buttonsPressOnceOnReturnAndEnter_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Effect>("effect");
        for (const char* key : {"Return", "Enter"}) {
            for (const ButtonCase& c : ButtonCases()) {
                QTest::addRow("%s %s, %s", c.window, c.button, key) << c.window << c.button << key << c.effect;
            }
        }
    }
    void buttonsPressOnceOnReturnAndEnter() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(Effect, effect);
        Scene scene(window);
        auto* pushButton = qobject_cast<QPushButton*>(scene.Control(button));
        QVERIFY(pushButton);
        FocusOn(scene.window, pushButton);
        ClickRecorder recorder(scene.window);

        HoldKey(KeyNamed(key));  // one press and two repeats of it

        QCOMPARE(recorder.clicked, QStringList{pushButton->text()});
        effect(scene);
    }

    // The table above covers every button there is, and none of them is a default button.
    void everyButtonIsCovered_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"Form1", "Form2", "Form3"}) QTest::newRow(window) << window;
    }
    void everyButtonIsCovered() {
        QFETCH(QString, window);
        Scene scene(window);
        QList<QPushButton*> covered;
        for (const ButtonCase& c : ButtonCases()) {
            if (window == c.window) covered << qobject_cast<QPushButton*>(scene.Control(c.button));
        }
        const QList<QPushButton*> buttons = scene.window->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), covered.size());
        for (QPushButton* button : buttons) {
            QVERIFY2(covered.contains(button), qPrintable(button->text()));
            QVERIFY(qobject_cast<ui::WrappingButton*>(button));
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    // ---- keys that press nothing ----

    // Return in a box or a drop-down list does what that control does and presses no button;
    // Escape closes no window, wherever the focus is.
    void keysThatPressNothing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("newLine");  // a multi-line box takes Return as a new line
        QTest::addRow("Form1 path box, Return") << "Form1" << "TXT_fn" << "Return" << false;
        QTest::addRow("Form1 page tabs, Enter") << "Form1" << "SSTab1" << "Enter" << false;
        QTest::addRow("Form1 button, Escape") << "Form1" << "Cmd_copy" << "Escape" << false;
        QTest::addRow("Form1 stash list, Escape") << "Form1" << "LV_stash" << "Escape" << false;
        QTest::addRow("Form2 name, Return") << "Form2" << "TXT_name" << "Return" << false;
        QTest::addRow("Form2 name, Enter") << "Form2" << "TXT_name" << "Enter" << false;
        QTest::addRow("Form2 footprint list, Return") << "Form2" << "Combo_size" << "Return" << false;
        QTest::addRow("Form2 description, Return") << "Form2" << "TXT_detail" << "Return" << true;
        QTest::addRow("Form2 data, Enter") << "Form2" << "TXT_data" << "Enter" << true;
        QTest::addRow("Form2 save button, Escape") << "Form2" << "Cmd_add" << "Escape" << false;
        QTest::addRow("Form2 name, Escape") << "Form2" << "TXT_name" << "Escape" << false;
        QTest::addRow("Form3 column list, Return") << "Form3" << "Combo_X" << "Return" << false;
        QTest::addRow("Form3 row list, Enter") << "Form3" << "Combo_Y" << "Enter" << false;
        QTest::addRow("Form3 footprint list, Return") << "Form3" << "Combo_size" << "Return" << false;
        QTest::addRow("Form3 count, Return") << "Form3" << "TXT_num" << "Return" << false;
        QTest::addRow("Form3 count, Enter") << "Form3" << "TXT_num" << "Enter" << false;
        QTest::addRow("Form3 data, Return") << "Form3" << "TXT_data" << "Return" << true;
        QTest::addRow("Form3 import button, Escape") << "Form3" << "Cmd_insert" << "Escape" << false;
    }
    void keysThatPressNothing() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(bool, newLine);
        Scene scene(window);
        QWidget* focus = scene.Control(control);
        QVERIFY(focus);
        FocusOn(scene.window, focus);
        const std::size_t messagesBefore = scene.tool ? scene.tool->dialogs.messages.size() : 0;
        ClickRecorder recorder(scene.window);

        HoldKey(KeyNamed(key));

        QCOMPARE(recorder.clicked, QStringList{});
        QVERIFY(scene.window->isVisible());
        if (auto* box = qobject_cast<QPlainTextEdit*>(focus)) QCOMPARE(box->toPlainText().contains('\n'), newLine);
        if (scene.tool) {
            QCOMPARE(scene.tool->dialogs.messages.size(), messagesBefore);
            QVERIFY(scene.tool->launcher.details.empty());
        }
        if (scene.details) QVERIFY(!scene.details->SavedEntry());
        if (scene.import) QCOMPARE(ReadBytes(scene.stash), kEmptyStash);
    }

    // ---- reaching every control ----

    // Tab visits every control of the main window in its tab order, the list of the shown page
    // only; the page tabs switch pages with the arrow keys.
    void tabReachesEveryControl_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QStringList>("visited");
        const QStringList before = {"TXT_fn", "Cmd_open", "Pic_stash", "SSTab1"};
        const QStringList after = {"Cmd_del", "Cmd_insert", "Cmd_clear", "Cmd_exit", "TXT_fn"};
        QTest::addRow("stash page") << Page::Stash << before + QStringList{"LV_stash", "Cmd_copy"} + after;
        QTest::addRow("database page") << Page::Database << before + QStringList{"Cmd_copy", "LV_database"} + after;
    }
    void tabReachesEveryControl() {
        QFETCH(Page, page);
        QFETCH(QStringList, visited);
        Scene scene("Form1");
        const ui::Form1& w = *scene.tool->window;
        FocusOn(scene.window, w.SSTab1_tabs);
        if (page == Page::Database) QTest::keyClick(w.SSTab1_tabs, Qt::Key_Right);
        QCOMPARE(w.ShownPage(), page);
        w.TXT_fn->setFocus(Qt::TabFocusReason);

        QStringList names = {scene.NameOf(QApplication::focusWidget())};
        for (qsizetype i = 1; i < visited.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << scene.NameOf(QApplication::focusWidget());
        }
        QCOMPARE(names, visited);
    }

    // ---- the lists ----

    void returnOnARowOpensItLikeADoubleClick_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("row");  // -1: rows, but none selected
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opened");  // the stash row's item data or the entry's name
        QTest::addRow("stash row 1, Return") << Page::Stash << 1 << "Return" << kRow1Hex;
        QTest::addRow("stash row 0, Enter") << Page::Stash << 0 << "Enter" << kRow0Hex;
        QTest::addRow("database row 1, Return") << Page::Database << 1 << "Return" << "乙";
        QTest::addRow("database row 0, Enter") << Page::Database << 0 << "Enter" << "甲";
        QTest::addRow("stash, none selected") << Page::Stash << -1 << "Return" << "";
        QTest::addRow("database, none selected") << Page::Database << -1 << "Enter" << "";
    }
    void returnOnARowOpensItLikeADoubleClick() {
        QFETCH(Page, page);
        QFETCH(int, row);
        QFETCH(QString, key);
        QFETCH(QString, opened);
        MainWindowFixture f(kTwoEntries);
        f.Open("two.qxs", kTwoRecords);
        f.window->ShowPage(page);
        ui::RowListView* list = page == Page::Stash ? f.window->LV_stash : f.window->LV_database;
        if (row >= 0) list->selectRow(row);
        else list->clearSelection();
        FocusOn(f.window.get(), list);

        HoldKey(KeyNamed(key));

        const auto openedText = [](const ui::SelectedItem& item) {
            return item.page == Page::Stash ? item.stashItemHex : QString::fromStdString(item.entry.Name);
        };
        if (opened.isEmpty()) {
            QVERIFY(f.launcher.details.empty());
            return;
        }
        QCOMPARE(f.launcher.details.size(), std::size_t(1));
        QCOMPARE(f.launcher.details[0].page, page);
        QCOMPARE(openedText(f.launcher.details[0]), opened);
        QCOMPARE(f.window->SelectedRow(page), std::optional(row));

        // The mouse's way to the same row still opens the same item.
        const QPoint rowCentre = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre);  // a double-click starts as a click
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre);
        QCOMPARE(f.launcher.details.size(), std::size_t(2));
        QCOMPARE(f.launcher.details[1].page, page);
        QCOMPARE(openedText(f.launcher.details[1]), opened);
    }

    // With the real details window: Return on a row opens it, Return on its save button saves.
    void keyboardAloneSavesARowIntoTheDatabase() {
        testing_support::ToolWithDialogs tool(kTwoEntries);
        tool.window->ShowPage(Page::Database);
        tool.window->LV_database->selectRow(1);
        FocusOn(tool.window.get(), tool.window->LV_database);

        testing_support::WhenShownModally<ui::Form2>([](ui::Form2& details) {
            details.Cmd_add->setFocus(Qt::TabFocusReason);
            QTest::keyClick(details.Cmd_add, Qt::Key_Return);
        });
        HoldKey(testing_support::kReturn);

        QCOMPARE(tool.DatabaseRowCount(), 3);
        QCOMPARE(tool.DatabaseRows()[2], tool.DatabaseRows()[1]);
    }

    void ctrlCCopiesLikeTheCopyCommand_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("row");  // -1: rows, but none selected
        QTest::addColumn<QString>("copied");  // empty: nothing copied, nothing said
        QTest::addRow("stash row 1") << Page::Stash << 1 << kRow1Hex;
        QTest::addRow("database row 1: its data") << Page::Database << 1 << "BB";
        QTest::addRow("stash, none selected") << Page::Stash << -1 << "";
        QTest::addRow("database, none selected") << Page::Database << -1 << "";
    }
    void ctrlCCopiesLikeTheCopyCommand() {
        QFETCH(Page, page);
        QFETCH(int, row);
        QFETCH(QString, copied);
        MainWindowFixture f(kTwoEntries);
        f.Open("two.qxs", kTwoRecords);
        const std::size_t messagesBefore = f.dialogs.messages.size();
        f.window->ShowPage(page);
        ui::RowListView* list = page == Page::Stash ? f.window->LV_stash : f.window->LV_database;
        if (row >= 0) list->selectRow(row);
        else list->clearSelection();
        FocusOn(f.window.get(), list);

        HoldKey(testing_support::kCopy);

        // The table's own copy, which would put the current cell on the clipboard, never runs.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        if (copied.isEmpty()) {
            QVERIFY(f.dialogs.clipboard.empty());
            QCOMPARE(f.dialogs.messages.size(), messagesBefore);
            return;
        }
        QCOMPARE(f.dialogs.clipboard, std::vector<QString>{copied});
        QCOMPARE(f.dialogs.messages.size(), messagesBefore + 1);
        QCOMPARE(f.LastMessage(), QStringLiteral("已复制"));
        QCOMPARE(f.LastTitle(), QStringLiteral("7XQ"));
    }

    // ---- the grid ----

    // The focus cell is outlined while the grid has the focus, and nothing else changes.
    void gridShowsItsFocusCellWhileFocused() {
        GridScene scene;
        const ui::Form1& w = *scene.tool.window;
        scene.tool.window->LV_stash->clearSelection();  // no current record to frame as well
        w.Cmd_open->setFocus(Qt::TabFocusReason);
        const QImage unfocused = Render(*scene.grid);
        scene.grid->setFocus(Qt::TabFocusReason);

        const QRect first = Difference(unfocused, Render(*scene.grid));
        QVERIFY(!first.isEmpty());
        QVERIFY(ui::StashGridView::CellRect(0, 0).contains(first));
        Press(scene.grid, Qt::Key_Right);
        const QRect moved = Difference(unfocused, Render(*scene.grid));
        QVERIFY(!moved.isEmpty());
        QVERIFY(ui::StashGridView::CellRect(1, 0).contains(moved));

        w.Cmd_open->setFocus(Qt::TabFocusReason);
        QVERIFY(Difference(unfocused, Render(*scene.grid)).isEmpty());
        QCOMPARE(scene.grid->FocusCell(), QPoint(1, 0));  // kept for the next visit
    }

    void arrowsStayInsideTheGrid() {
        GridScene scene;
        Press(scene.grid, Qt::Key_Left);
        Press(scene.grid, Qt::Key_Up);
        QCOMPARE(scene.grid->FocusCell(), QPoint(0, 0));
        for (int i = 0; i < 12; ++i) Press(scene.grid, Qt::Key_Right);
        QCOMPARE(scene.grid->FocusCell(), QPoint(9, 0));
        for (int i = 0; i < 12; ++i) Press(scene.grid, Qt::Key_Down);
        QCOMPARE(scene.grid->FocusCell(), QPoint(9, 9));
        Press(scene.grid, Qt::Key_Left);
        QCOMPARE(scene.grid->FocusCell(), QPoint(8, 9));
        QCOMPARE(QApplication::focusWidget(), scene.grid);  // no arrow left the grid
    }

    // Return, Enter and Space select the records covering the focus cell as clicks do: the
    // stash page comes forward, the first record's row is selected, and each further press
    // selects the next one, round again. A held key selects once.
    void pickKeysSelectLikeAClick_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Space") << "Space";
    }
    void pickKeysSelectLikeAClick() {
        QFETCH(QString, key);
        GridScene scene;
        ui::Form1& w = *scene.tool.window;
        w.ShowPage(Page::Database);
        GoTo(scene.grid, QPoint(2, 2));  // the armour, the rune under it
        QSignalSpy clicks(scene.grid, &ui::StashGridView::cellClicked);

        HoldKey(KeyNamed(key));
        QCOMPARE(w.ShownPage(), Page::Stash);
        QCOMPARE(w.SelectedRow(Page::Stash), std::optional(0));
        HoldKey(KeyNamed(key));
        QCOMPARE(w.SelectedRow(Page::Stash), std::optional(1));
        HoldKey(KeyNamed(key));
        QCOMPARE(w.SelectedRow(Page::Stash), std::optional(0));

        GoTo(scene.grid, QPoint(8, 8));  // nothing there
        HoldKey(KeyNamed(key));
        QCOMPARE(w.SelectedRow(Page::Stash), std::nullopt);
        QCOMPARE(clicks.size(), 4);  // one a press, however long held
        QVERIFY(scene.tool.launcher.details.empty());
        QCOMPARE(QApplication::focusWidget(), scene.grid);
    }

    // A click puts the focus cell where it clicked, so the keys go on from there.
    void aClickMovesTheFocusCell() {
        GridScene scene;
        QTest::mouseClick(scene.grid, Qt::LeftButton, {}, ui::StashGridView::CellRect(2, 2).center());
        QCOMPARE(scene.grid->FocusCell(), QPoint(2, 2));
        QCOMPARE(scene.tool.window->SelectedRow(Page::Stash), std::optional(0));
        Press(scene.grid, Qt::Key_Space);
        QCOMPARE(scene.tool.window->SelectedRow(Page::Stash), std::optional(1));
    }

    void ctrlReturnOpensTheSelectedRecord() {
        GridScene scene;
        ui::Form1& w = *scene.tool.window;
        GoTo(scene.grid, QPoint(2, 2));
        Press(scene.grid, Qt::Key_Return);
        Press(scene.grid, Qt::Key_Return);  // the rune under the armour
        QCOMPARE(w.SelectedRow(Page::Stash), std::optional(1));

        Press(scene.grid, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(scene.tool.launcher.details.size(), std::size_t(1));
        QCOMPARE(scene.tool.launcher.details[0].page, Page::Stash);
        QCOMPARE(scene.tool.launcher.details[0].stashItemHex, QString::fromStdString(w.StashRows().ItemHex(1)));
        QCOMPARE(w.SelectedRow(Page::Stash), std::optional(1));  // opening selects nothing else

        GoTo(scene.grid, QPoint(8, 8));  // nothing there to open
        Press(scene.grid, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(scene.tool.launcher.details.size(), std::size_t(1));
    }

    // Shift+F10 and the Menu key ask for the grid's context menu at the focus cell. The Menu
    // key reaches the window as a keyboard context-menu event, as the desktop platforms send it.
    void menuKeysAskForTheContextMenuAtTheFocusCell_data() {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("Shift+F10") << false;
        QTest::newRow("Menu key") << true;
    }
    void menuKeysAskForTheContextMenuAtTheFocusCell() {
        QFETCH(bool, menuKey);
        GridScene scene;
        GoTo(scene.grid, QPoint(6, 4));
        ContextMenuCatcher catcher(scene.grid);

        if (menuKey) {
            QContextMenuEvent fromPlatform(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(scene.tool.window->windowHandle(), &fromPlatform);
        } else {
            Press(scene.grid, Qt::Key_F10, Qt::ShiftModifier);
        }

        QCOMPARE(catcher.caught.size(), std::size_t(1));
        QCOMPARE(catcher.caught[0].reason, QContextMenuEvent::Keyboard);
        QCOMPARE(catcher.caught[0].pos, ui::StashGridView::CellRect(6, 4).center());
    }

    // A screen reader finds the grid by its name and hears the focus cell: its coordinates and
    // the records covering it, and each move of it.
    void gridTellsScreenReadersItsFocusCell() {
        GridScene scene;
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(scene.grid);
        QVERIFY(grid);
        QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("共享仓库"));
        QCOMPARE(grid->childCount(), 100);

        GoTo(scene.grid, QPoint(2, 2));
        QAccessibleInterface* focused = grid->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->role(), QAccessible::Cell);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("格子 (2, 2)：重叠；铠甲 (1, 1) 2X3；伊斯 (2, 2) 1X1"));
        QVERIFY(focused->state().focused);
        QCOMPARE(grid->indexOfChild(focused), 22);
        QCOMPARE(grid->child(6)->text(QAccessible::Name), QStringLiteral("格子 (6, 0)：未知物品 (6, 0) 1X1"));
        QCOMPARE(grid->child(99)->text(QAccessible::Name), QStringLiteral("格子 (9, 9)：空"));
        const QPoint onScreen = scene.grid->mapToGlobal(ui::StashGridView::CellRect(6, 0).center());
        QCOMPARE(grid->childAt(onScreen.x(), onScreen.y()), grid->child(6));

        Press(scene.grid, Qt::Key_Right);
        Press(scene.grid, Qt::Key_Right);
        QCOMPARE(grid->indexOfChild(grid->focusChild()), 24);
        QVERIFY(!focused->state().focused);  // (2, 2) is no longer the focus cell
        QCOMPARE(grid->focusChild()->text(QAccessible::Name), QStringLiteral("格子 (4, 2)：空"));

        scene.tool.window->Cmd_open->setFocus(Qt::TabFocusReason);
        QCOMPARE(grid->focusChild(), nullptr);
    }

    void gridKeys_data() {
        using A = ui::GridKeyAction;
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<A>("action");
        QTest::addColumn<QPoint>("to");
        const int none = Qt::NoModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::addRow("right") << int(Qt::Key_Right) << none << false << QPoint(0, 0) << A::MoveFocus << QPoint(1, 0);
        QTest::addRow("down") << int(Qt::Key_Down) << none << false << QPoint(2, 3) << A::MoveFocus << QPoint(2, 4);
        QTest::addRow("keypad left") << int(Qt::Key_Left) << keypad << false << QPoint(5, 5) << A::MoveFocus << QPoint(4, 5);
        QTest::addRow("held up repeats") << int(Qt::Key_Up) << none << true << QPoint(5, 5) << A::MoveFocus << QPoint(5, 4);
        QTest::addRow("left at the left edge") << int(Qt::Key_Left) << none << false << QPoint(0, 5) << A::MoveFocus << QPoint(0, 5);
        QTest::addRow("up at the top edge") << int(Qt::Key_Up) << none << false << QPoint(4, 0) << A::MoveFocus << QPoint(4, 0);
        QTest::addRow("right at the right edge") << int(Qt::Key_Right) << none << false << QPoint(9, 3) << A::MoveFocus << QPoint(9, 3);
        QTest::addRow("down at the bottom edge") << int(Qt::Key_Down) << none << false << QPoint(9, 9) << A::MoveFocus << QPoint(9, 9);
        QTest::addRow("shift+right is no move") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << false << QPoint(1, 1) << A::None << QPoint(1, 1);
        QTest::addRow("return") << int(Qt::Key_Return) << none << false << QPoint(3, 5) << A::Pick << QPoint(3, 5);
        QTest::addRow("keypad enter") << int(Qt::Key_Enter) << keypad << false << QPoint(3, 5) << A::Pick << QPoint(3, 5);
        QTest::addRow("space") << int(Qt::Key_Space) << none << false << QPoint(3, 5) << A::Pick << QPoint(3, 5);
        QTest::addRow("held space acts once") << int(Qt::Key_Space) << none << true << QPoint(3, 5) << A::Repeat << QPoint(3, 5);
        QTest::addRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << QPoint(3, 5) << A::Open << QPoint(3, 5);
        QTest::addRow("ctrl+keypad enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false << QPoint(3, 5) << A::Open << QPoint(3, 5);
        QTest::addRow("held ctrl+return acts once") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << QPoint(3, 5) << A::Repeat << QPoint(3, 5);
        QTest::addRow("shift+return is nothing") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << QPoint(3, 5) << A::None << QPoint(3, 5);
        QTest::addRow("shift+f10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false << QPoint(7, 2) << A::ContextMenu << QPoint(7, 2);
        QTest::addRow("f10 alone is nothing") << int(Qt::Key_F10) << none << false << QPoint(7, 2) << A::None << QPoint(7, 2);
        QTest::addRow("a letter is nothing") << int(Qt::Key_A) << none << false << QPoint(7, 2) << A::None << QPoint(7, 2);
    }
    void gridKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(QPoint, from);
        QFETCH(ui::GridKeyAction, action);
        QFETCH(QPoint, to);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
        const ui::GridKey result = ui::GridKeyFor(event, from);
        QCOMPARE(result.action, action);
        QCOMPARE(result.cell, to);
    }

    // ---- screen readers ----

    // Buttons are named by their captions, lists by the captions of their pages.
    void accessibleNames_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        const int button = QAccessible::PushButton;
        QTest::addRow("Form1 Cmd_open") << "Form1" << "Cmd_open" << "打开共享仓库" << button;
        QTest::addRow("Form1 Cmd_copy") << "Form1" << "Cmd_copy" << "将选择项数据复制到剪贴板" << button;
        QTest::addRow("Form1 Cmd_del") << "Form1" << "Cmd_del" << "删除列表项" << button;
        QTest::addRow("Form1 Cmd_insert") << "Form1" << "Cmd_insert" << "导入到共享仓库" << button;
        QTest::addRow("Form1 Cmd_clear") << "Form1" << "Cmd_clear" << "清空共享仓库" << button;
        QTest::addRow("Form1 Cmd_exit") << "Form1" << "Cmd_exit" << "退出" << button;
        QTest::addRow("Form1 LV_stash") << "Form1" << "LV_stash" << "共享仓库" << int(QAccessible::Table);
        QTest::addRow("Form1 LV_database") << "Form1" << "LV_database" << "物品数据库" << int(QAccessible::Table);
        QTest::addRow("Form2 Cmd_add") << "Form2" << "Cmd_add" << "保存到数据库" << button;
        QTest::addRow("Form2 Cmd_close") << "Form2" << "Cmd_close" << "关闭" << button;
        QTest::addRow("Form3 Cmd_insert") << "Form3" << "Cmd_insert" << "导入" << button;
        QTest::addRow("Form3 Cmd_close") << "Form3" << "Cmd_close" << "关闭" << button;
    }
    void accessibleNames() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        Scene scene(window);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(scene.Control(control));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(int(accessible->role()), role);
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
