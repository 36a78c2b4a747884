// Qt's file dialog shows sizes, dates and file types in Chinese, also on a system set to English:
// its file system model is read as the dialog reads it. Its own main, because the system locale
// is read once, before the application object exists.
#include <QApplication>
#include <QFileSystemModel>
#include <QtTest>

#include "app/qt_chinese.h"
#include "core/files/qt_path.h"
#include "scratch_dir.h"

class ChineseFormatsTest final : public QObject {
    Q_OBJECT

private slots:
    void fileDialogColumnsAreChinese() {
        testing_support::ScratchDir dir;
        dir.Write("共享仓库.qxs", std::string(34, 'x'));
        std::filesystem::create_directory(dir.Path() / "子文件夹");
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(core::files::ToQString(dir.Path()));
        QTRY_COMPARE(model.rowCount(root), 2);
        QStringList shown;
        for (int row = 0; row < 2; ++row) {
            for (int column = 1; column < 4; ++column) shown << model.index(row, column, root).data().toString();
        }
        const QString text = shown.join(QLatin1Char('|'));
        QVERIFY2(text.contains(QStringLiteral("34 字节")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("文件夹")), qPrintable(text));
        // Neither "bytes", "Folder", a month's name nor any other English word.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(text));
    }
};

int main(int argc, char* argv[]) {
    app::UseChineseSystemLocale();
    QApplication application(argc, argv);
    app::InstallQtChinese(application);
    ChineseFormatsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "chinese_formats_test.moc"
