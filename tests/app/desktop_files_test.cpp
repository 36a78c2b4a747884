// What cmake --install gives the desktop, checked with the freedesktop tools themselves: the
// menu entry, the stash file's MIME type (compiled into a fresh MIME database and asked by
// name and by content) and the software centre's metainfo.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <string>

#include "core/files/qt_path.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::files::ToQString;

// Installs the build once into a scratch prefix, then runs the freedesktop tools over the
// installed share directory and searches the installed texts for exact strings. RunProgram starts
// each outside program and reports the result as a Ran. SetUpTestSuite fills the shared prefix_
// and installed_ before the first test, and SetUp stops a test when the install did not succeed.
// The MIME test compiles its database inside that shared prefix; the other tests only read it.
const QString kStashType = QStringLiteral("application/x-qx7-stash");

// exitCode stays -1 for a program that never started, so a check for 0 fails without looking at
// started first.
struct Ran {
    bool started = false;
    int exitCode = -1;
    QString output;  // standard output and standard error together
};

Ran RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // With one merged channel, a single readAll() gets a tool's findings whichever stream it
    // writes them to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    ran.started = process.waitForStarted(30000);
    if (!ran.started) return ran;
    process.waitForFinished(120000);
    // After a crash exitCode() has no valid meaning; -1 keeps a crash from passing as success.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.output = QString::fromUtf8(process.readAll());
    return ran;
}

// Copies the bytes unchanged, line ends included, because the searches below match "\n" around
// whole lines.
std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// One install for all the tests of this file.
class DesktopFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new testing_support::ScratchDir;
        const Ran install = RunProgram(QStringLiteral(QX_CMAKE_COMMAND), {"--install", QStringLiteral(QX_BUILD_DIR),
                                                                          "--prefix", ToQString(prefix_->Path())});
        // The result is only stored here; a cmake that could not be started leaves -1 and so
        // counts as not installed.
        installed_ = install.exitCode == 0;
    }
    // The suite owns the directory through a plain pointer, so it goes away here, after the last
    // test, and not at program exit.
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test looks into a
    // half-filled prefix.
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

    // Dereferences prefix_, so it may be called only between SetUpTestSuite and TearDownTestSuite.
    static fs::path Share() { return prefix_->Path() / "share"; }

    // Runs a freedesktop tool that scripts/setup installs.
    static Ran RunTool(const QString& tool, const QStringList& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        Ran ran = RunProgram(tool, arguments, environment);
        // ASSERT_TRUE would not compile in a function that returns a value. The caller goes on
        // with exitCode -1 and its own check fails too.
        EXPECT_TRUE(ran.started) << tool.toStdString() << " is not installed: run scripts/setup";
        return ran;
    }

    // Static, because GoogleTest builds a new fixture object for each test.
    static inline testing_support::ScratchDir* prefix_ = nullptr;
    static inline bool installed_ = false;
};

TEST_F(DesktopFiles, InstallsEveryFileWhereDesktopsLook) {
    const fs::path icons = Share() / "icons" / "hicolor";
    std::vector<fs::path> expected = {
        prefix_->Path() / "bin" / "qx7-stash-tool",
        Share() / "applications" / "qx7-stash-tool.desktop",
        Share() / "mime" / "packages" / "qx7-stash-tool.xml",
        Share() / "metainfo" / "io.github.qx7.stashtool.metainfo.xml",
        icons / "scalable" / "apps" / "qx7-stash-tool.svg",
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Size 16, for example, gives icons/16x16/apps/qx7-stash-tool.png.
        expected.push_back(icons / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "qx7-stash-tool.png");
    }
    for (const fs::path& path : expected) EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

TEST_F(DesktopFiles, DesktopEntryIsValidAndOpensStashFiles) {
    const fs::path entry = Share() / "applications" / "qx7-stash-tool.desktop";
    const Ran validate = RunTool(QStringLiteral("desktop-file-validate"), {ToQString(entry)});
    EXPECT_EQ(validate.exitCode, 0);
    EXPECT_EQ(validate.output.toStdString(), "");  // warnings and hints come with exit code 0
    const std::string text = ReadText(entry);
    // The newlines at both ends pin the whole line, so an added argument would fail. %f passes a
    // single file, which suits a program that refuses two.
    EXPECT_NE(text.find("\nExec=qx7-stash-tool %f\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=application/x-qx7-stash;\n"), std::string::npos);
}

TEST_F(DesktopFiles, MetainfoIsValidAndNamesTheTypeAndTheProgram) {
    const fs::path metainfo = Share() / "metainfo" / "io.github.qx7.stashtool.metainfo.xml";
    // --no-net keeps the validator from checking web addresses, so the result does not depend on a
    // connection.
    const Ran validate = RunTool(QStringLiteral("appstreamcli"), {"validate", "--no-net", ToQString(metainfo)});
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    // Warnings are marked "W:" and are looked for separately from the exit code.
    EXPECT_FALSE(validate.output.contains(QStringLiteral("W:"))) << validate.output.toStdString();
    const std::string text = ReadText(metainfo);
    EXPECT_NE(text.find("<mediatype>application/x-qx7-stash</mediatype>"), std::string::npos);
    EXPECT_NE(text.find("<binary>qx7-stash-tool</binary>"), std::string::npos);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">qx7-stash-tool.desktop</launchable>"), std::string::npos);
    EXPECT_NE(text.find("<content_rating type=\"oars-1.1\""), std::string::npos);  // the validator lets it go missing
    EXPECT_NE(text.find("<summary xml:lang=\"zh_CN\">"), std::string::npos);
}

// The installed package compiled into a MIME database, then asked by a program of its own
// (the database is read once per process) with the install first on XDG_DATA_DIRS and the
// system's types after it, so that a clash with an existing type would show.
TEST_F(DesktopFiles, MimeTypeIsFoundByNameAndByContent) {
    const Ran update = RunTool(QStringLiteral("update-mime-database"), {ToQString(Share() / "mime")});
    ASSERT_EQ(update.exitCode, 0) << update.output.toStdString();
    // Matches both "Error" and "error".
    EXPECT_FALSE(update.output.contains(QStringLiteral("rror"))) << update.output.toStdString();

    testing_support::ScratchDir files;
    // The name and the content are tested apart: this file has only the extension, the next one
    // only the leading bytes.
    const fs::path named = files.Write("我的 仓库.qxs", std::string("not a stash"));
    // The explicit length keeps the zero bytes; without it the string would end after \x01.
    const fs::path withSignature = files.Write("stash-without-extension", std::string("JM\x01\x00\x10\x00", 6));
    const fs::path other = files.Write("something-else", std::string("MZ\x90\x00", 4));
    testing_support::ScratchDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_DIRS", ToQString(Share()) + ":/usr/local/share:/usr/share");
    // An empty data home keeps MIME types installed for the current user out of the answer.
    environment.insert("XDG_DATA_HOME", ToQString(home.Path()));
    const Ran probe = RunProgram(QStringLiteral(QX_MIME_TYPE_PROBE),
                                 {ToQString(named), ToQString(withSignature), ToQString(other)}, environment);

    ASSERT_EQ(probe.exitCode, 0);
    const QStringList lines = probe.output.split('\n', Qt::SkipEmptyParts);
    // One line per file, in argument order. This must hold before lines[0] to lines[2] are read;
    // in each line, section 0 is the type by name and section 1 the type by content.
    ASSERT_EQ(lines.size(), 3) << probe.output.toStdString();
    EXPECT_EQ(lines[0].section(' ', 0, 0), kStashType) << "by name";
    EXPECT_EQ(lines[1].section(' ', 1, 1), kStashType) << "by content";
    EXPECT_NE(lines[1].section(' ', 0, 0), kStashType) << "no .qxs in the name";
    EXPECT_NE(lines[2].section(' ', 1, 1), kStashType) << "other content";
}

}  // namespace
