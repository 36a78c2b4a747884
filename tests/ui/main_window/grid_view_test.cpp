#include <QImage>
#include <QtTest>

#include "ui/common/fonts.h"
#include "ui/main_window/grid_geometry.h"
#include "ui/main_window/stash_grid_view.h"

namespace {

bool IsDark(QRgb pixel) { return qGray(pixel) < 128; }

int DarkPixelsIn(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) dark += IsDark(image.pixel(x, y)) ? 1 : 0;
    }
    return dark;
}

}  // namespace

class GridViewTest : public QObject {
    Q_OBJECT

    ui::StashGridView* view = nullptr;

    QImage Render() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void init() {
        view = new ui::StashGridView;
        view->setFixedSize(369, 369);  // 5535 twips
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->devicePixelRatioF(), 1.0);
    }

    void cleanup() { delete view; }

    void geometryIsTheDesignedTwipsInPixels() {
        // Label corners round to the nearest pixel, halves to even.
        const auto labels = ui::grid::Labels();
        const int columnX[] = {45, 79, 112, 145, 179, 212, 245, 279, 312, 345};
        const int rowY[] = {40, 73, 107, 140, 173, 207, 240, 273, 307, 340};
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(labels[i].TopLeft, QPoint(columnX[i], 13));
            QCOMPARE(labels[10 + i].TopLeft, QPoint(13, rowY[i]));
            QCOMPARE(labels[i].Digit, QChar('0' + i));
        }
        const auto lines = ui::grid::GridLines();
        QCOMPARE(lines[0], QLine(33, 33, 367, 33));     // y = 500 from x = 500 to 5500
        QCOMPARE(lines[1], QLine(33, 33, 33, 367));     // x = 500 from y = 500 to 5500
        QCOMPARE(lines[19], QLine(333, 33, 333, 367));  // the last vertical line is x = 5000
        QCOMPARE(ui::grid::MarkLines(0, 0)[0], QLine(33, 33, 67, 67));
        QCOMPARE(ui::grid::MarkLines(0, 0)[1], QLine(67, 33, 33, 67));
        QCOMPARE(ui::grid::MarkLines(9, 9)[0], QLine(333, 333, 367, 367));
        QCOMPARE(ui::grid::MarkLines(9, 9)[1], QLine(367, 333, 333, 367));
    }

    void emptyGridHasLinesAndLabelsOnly() {
        const QImage image = Render();
        for (const int at : {33, 67, 100, 133, 167, 200, 233, 267, 300, 333}) {
            QVERIFY2(IsDark(image.pixel(at, 210)), qPrintable(QString("vertical line at x=%1").arg(at)));
            QVERIFY2(IsDark(image.pixel(210, at)), qPrintable(QString("horizontal line at y=%1").arg(at)));
        }
        QVERIFY(IsDark(image.pixel(366, 33)));  // lines run to 5500 twips
        QVERIFY(!IsDark(image.pixel(367, 210)));  // but there is no line at 5500
        QVERIFY(!IsDark(image.pixel(210, 367)));
        QCOMPARE(DarkPixelsIn(image, QRect(40, 40, 20, 20)), 0);  // inside cell (0, 0): no mark
        for (const ui::grid::Label& label : ui::grid::Labels()) {
            // Each digit's ink starts at its corner: some in the box to its lower right, none
            // just left of it.
            const QRect box(label.TopLeft, QSize(14, 20));
            QVERIFY2(DarkPixelsIn(image, box) > 5, qPrintable(QString("label %1 at %2,%3").arg(label.Digit).arg(label.TopLeft.x()).arg(label.TopLeft.y())));
            QCOMPARE(DarkPixelsIn(image, QRect(label.TopLeft - QPoint(4, 0), QSize(3, 16))), 0);
        }
    }

    void marksAreDiagonalsAndSurviveRepaints() {
        view->MarkCell(0, 0);
        view->MarkCell(9, 9);
        view->MarkCell(9, 9);  // the same cell twice: one visible mark, kept once
        const QImage marked = Render();
        QVERIFY(IsDark(marked.pixel(50, 50)));    // (0, 0) top-left to bottom-right
        QVERIFY(IsDark(marked.pixel(40, 60)));    // top-right to bottom-left
        QVERIFY(IsDark(marked.pixel(350, 350)));  // (9, 9)
        QVERIFY(IsDark(marked.pixel(360, 340)));
        QVERIFY(!IsDark(marked.pixel(83, 83)));   // (1, 1) untouched
        QCOMPARE(view->Marks(), (std::vector<QPoint>{{0, 0}, {9, 9}}));

        view->repaint();  // covering and uncovering the window repaints it
        QCOMPARE(Render(), marked);

        view->DrawGrid();
        QCOMPARE(DarkPixelsIn(Render(), QRect(40, 40, 20, 20)), 0);
    }

    void cellsOutsideTheGridAreClipped() {
        const QImage before = Render();
        view->MarkCell(12, 3);  // x from 6500 to 7000 twips, past the 5535-twip surface
        QCOMPARE(Render(), before);
        QCOMPARE(view->Marks().size(), std::size_t(1));
    }
};

QTEST_MAIN(GridViewTest)
#include "grid_view_test.moc"
