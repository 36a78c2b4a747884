// Prints the MIME type that Qt's database finds for each file named on the command line, one
// line each: by the file's name alone, then by its content alone, separated by a space. The
// database is read from XDG_DATA_DIRS, so the test points that at a fresh install.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString& file : files) {
        const QString byName = database.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
        const QString byContent = database.mimeTypeForFile(file, QMimeDatabase::MatchContent).name();
        std::printf("%s %s\n", qPrintable(byName), qPrintable(byContent));
    }
    return 0;
}
