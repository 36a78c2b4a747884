#include "app/qt_chinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {
namespace {

// Texts of Qt's file dialog that qtbase_zh_CN.qm does not carry.
class FileDialogGaps final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(sourceText, "Folder") == 0) return QStringLiteral("文件夹");
        if (qstrcmp(sourceText, "Drive") == 0) return QStringLiteral("驱动器");
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

void UseChineseSystemLocale() {
#ifndef Q_OS_WIN
    const QByteArray chinese = "zh_CN.UTF-8";
    // LC_ALL would override every category; what it said of characters is kept.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("LC_CTYPE")) qputenv("LC_CTYPE", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_MESSAGES", chinese);
    qputenv("LC_TIME", chinese);
    qputenv("LANGUAGE", "zh_CN");  // before LC_MESSAGES where it is set
#endif
}

bool InstallQtChinese(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication::installTranslator(new FileDialogGaps(&app));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace app
