// The open command on files that are no stash file at all: a folder, a pipe, an endless
// device, files far too large, a file that vanishes between the dialog and the read, and
// names with blanks, quotes and Chinese characters. Each ends in a message or a clean load,
// never in a hang or a crash, and a refusal leaves the window as it was.
#include <QLineEdit>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "hex_bytes.h"
#include "sample_files.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"

using testing_support::Bytes;
using testing_support::MainWindowFixture;

using testing_support::kSeedStash;
using testing_support::kTwoRecords;

namespace {

namespace fs = std::filesystem;
using core::files::ToQString;

const QString kNotAFile = QStringLiteral("不是一个普通文件");
const QString kTooLarge = QStringLiteral("文件太大");

// An empty file at path, to be made sparse by resize_file.
void Touch(const fs::path& path) { std::ofstream(path, std::ios::binary); }

enum class Hostile { Folder, Pipe, DevZero, LinkToDevZero, Sparse200MB, OneByteOverTheLimit };

// Makes the hostile thing at dir/name and returns its path.
fs::path Make(Hostile kind, const fs::path& dir) {
    const fs::path path = dir / "hostile.qxs";
    std::error_code ec;
    switch (kind) {
        case Hostile::Folder: fs::create_directory(path, ec); break;
        case Hostile::Pipe: ::mkfifo(path.c_str(), 0600); break;
        case Hostile::DevZero: return "/dev/zero";
        case Hostile::LinkToDevZero: fs::create_symlink("/dev/zero", path, ec); break;
        case Hostile::Sparse200MB:
        case Hostile::OneByteOverTheLimit: {
            Touch(path);
            const std::uint64_t size = kind == Hostile::Sparse200MB ? 200'000'000 : core::files::kDefaultReadLimit + 1;
            fs::resize_file(path, size, ec);  // sparse: no disk space taken
            break;
        }
    }
    return path;
}

// Should the tool ever open the pipe, it would wait for a writer forever; this plays the
// writer after a moment, so that such a fault fails the test instead of hanging it.
class PipeUnblocker {
public:
    explicit PipeUnblocker(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] { Run(); }) {}
    ~PipeUnblocker() {
        done_ = true;
        thread_.join();
    }
    bool Unblocked() const { return unblocked_; }

private:
    void Run() {
        while (!done_) {
            // Succeeds only while a reader has the pipe open.
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                unblocked_ = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    fs::path pipe_;
    std::atomic<bool> done_{false};
    std::atomic<bool> unblocked_{false};
    std::thread thread_;
};

// The file dialog of a user whose chosen file is deleted (by another program) right after the
// dialog returns it; messages go to the recording fake.
class VanishingDialogs final : public ui::UserDialogs {
public:
    VanishingDialogs(testing_support::FakeDialogs& recorder, fs::path vanishing)
        : recorder_(recorder), vanishing_(std::move(vanishing)) {}
    void ShowMessage(QWidget* parent, const QString& text, const QString& title) override {
        recorder_.ShowMessage(parent, text, title);
    }
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override {
        return recorder_.AskYesNo(parent, text, title);
    }
    QString AskOpenFile(QWidget*, const QString&, const QString&) override {
        const QString chosen = answers.front();
        answers.pop_front();
        if (chosen == ToQString(vanishing_)) fs::remove(vanishing_);
        return chosen;
    }
    void SetClipboardText(const QString&) override {}

    std::deque<QString> answers;

private:
    testing_support::FakeDialogs& recorder_;
    fs::path vanishing_;
};

}  // namespace

Q_DECLARE_METATYPE(Hostile)

class HostileFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void refusedWithAMessage_data() {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<QString>("says");
        QTest::addRow("a folder") << Hostile::Folder << kNotAFile;
        QTest::addRow("a pipe without a writer") << Hostile::Pipe << kNotAFile;
        QTest::addRow("/dev/zero") << Hostile::DevZero << kNotAFile;
        QTest::addRow("a link to /dev/zero") << Hostile::LinkToDevZero << kNotAFile;
        QTest::addRow("200 MB sparse file") << Hostile::Sparse200MB << kTooLarge;
        QTest::addRow("one byte over 64 MiB") << Hostile::OneByteOverTheLimit << kTooLarge;
    }

    void refusedWithAMessage() {
        QFETCH(Hostile, kind);
        QFETCH(QString, says);
        MainWindowFixture f;
        const fs::path loaded = f.Open("loaded.qxs", kTwoRecords);
        const fs::path path = Make(kind, f.dir.Path());
        const std::optional<PipeUnblocker> unblocker =
            kind == Hostile::Pipe ? std::make_optional<PipeUnblocker>(path) : std::nullopt;

        f.dialogs.answers.push_back(ToQString(path));
        f.window->Cmd_open_Click();

        QVERIFY2(f.LastMessage().contains(QStringLiteral("无法读取文件")), qPrintable(f.LastMessage()));
        QVERIFY2(f.LastMessage().contains(says), qPrintable(f.LastMessage()));
        QVERIFY(f.LastMessage().contains(ToQString(path)));
        QCOMPARE(f.LastTitle(), QStringLiteral("QX7"));
        if (unblocker) QVERIFY2(!unblocker->Unblocked(), "the tool opened the pipe and waited for a writer");
        // Nothing changed: the file loaded before is still the open one, and clearing it works.
        QCOMPARE(f.window->TXT_fn->text(), ToQString(loaded));
        QCOMPARE(f.StashRowCount(), 2);
        f.window->Cmd_clear_Click();
        QCOMPARE(f.LastMessage(), QStringLiteral("共有0件物品"));
        QCOMPARE(testing_support::ReadBytes(loaded), Bytes("4A 4D 00 00"));
    }

    void aFileOfExactlyTheLimitIsRead() {
        MainWindowFixture f;
        const fs::path path = f.dir.Path() / "zeros.qxs";
        Touch(path);
        fs::resize_file(path, core::files::kDefaultReadLimit);

        f.dialogs.answers.push_back(ToQString(path));
        f.window->Cmd_open_Click();

        QCOMPARE(f.LastMessage(), QStringLiteral("格式错误"));  // read whole, then refused by its content
        QCOMPARE(f.window->TXT_fn->text(), ToQString(path));
    }

    void aFileThatVanishesAfterTheDialogIsMissing() {
        testing_support::ScratchDir dir;
        testing_support::FakeDialogs recorder;
        testing_support::FakeLauncher launcher;
        const fs::path loaded = dir.Write("loaded.qxs", kTwoRecords);
        const fs::path vanishing = dir.Write("vanishing.qxs", kSeedStash);
        VanishingDialogs dialogs(recorder, vanishing);
        ui::Form1 window(dir.Path() / "", dialogs, launcher);
        window.Form_Load();
        dialogs.answers = {ToQString(loaded), ToQString(vanishing)};
        window.Cmd_open_Click();

        window.Cmd_open_Click();

        QCOMPARE(recorder.messages.back().text, QStringLiteral("文件不存在"));
        QCOMPARE(recorder.messages.back().title, QStringLiteral("QX7"));
        QCOMPARE(window.TXT_fn->text(), ToQString(loaded));
        QCOMPARE(window.StashRows().rowCount(), 2);
        QVERIFY(!fs::exists(vanishing));
    }

    void namesWithBlanksQuotesAndChinese_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("blanks") << QStringLiteral("my stash  file .qxs");
        QTest::addRow("quotes") << QStringLiteral("it's \"the\" stash.qxs");
        QTest::addRow("chinese") << QStringLiteral("共享仓库.qxs");
        QTest::addRow("chinese folder with blanks") << QStringLiteral("我的 存档/共享 仓库 'A'.qxs");
    }

    void namesWithBlanksQuotesAndChinese() {
        QFETCH(QString, name);
        MainWindowFixture f;
        const fs::path path = f.dir.Path() / core::files::ToPath(name);
        fs::create_directories(path.parent_path());
        const std::string utf8 = name.toStdString();

        f.Open(utf8, kTwoRecords);
        QCOMPARE(f.LastMessage(), QStringLiteral("共有2件物品"));
        QCOMPARE(f.window->TXT_fn->text(), ToQString(path));

        f.window->Cmd_clear_Click();  // writes and rereads the file under the same name
        QCOMPARE(f.LastMessage(), QStringLiteral("共有0件物品"));
        QCOMPARE(testing_support::ReadBytes(path), Bytes("4A 4D 00 00"));
    }
};

QTEST_MAIN(HostileFilesTest)
#include "hostile_files_test.moc"
