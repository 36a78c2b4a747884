// Qt's own texts turn Chinese at start-up, also on a system set to English.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/qt_chinese.h"

// Installs the Chinese translation into the running application, then reads the labels of widgets
// that Qt fills itself; the installation comes first because these widgets take their texts when
// they are created.
class QtChineseTest final : public QObject {
    Q_OBJECT

private slots:
    void qtsOwnTextsAreChinese() {
        QVERIFY2(app::InstallQtChinese(*QCoreApplication::instance()), "qtbase_zh_CN.qm missing: run scripts/setup");

        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

        QLineEdit box;
        // The caller owns the menu that createStandardContextMenu() returns.
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) texts << action->text();
        }
        QVERIFY2(texts.join(' ').contains(QStringLiteral("粘贴(&P)")), qPrintable(texts.join(' ')));
        // One translated entry does not prove the rest, so an English one is ruled out as well.
        QVERIFY2(!texts.join(' ').contains(QStringLiteral("Undo")), qPrintable(texts.join(' ')));
    }
};

QTEST_MAIN(QtChineseTest)
#include "qt_chinese_test.moc"
