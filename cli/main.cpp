// qx7-stash: the tool's command-line program.
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"
#include "core/files/app_dir.h"
#include "core/files/platform.h"

namespace {

void Write(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The command line as Qt gives it (from the system's UTF-16 one on Windows), without the program.
std::vector<std::string> QtArguments() {
    std::vector<std::string> arguments;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());
    return arguments;
}

bool NeedsNothingOfQt(const cli::ParsedArguments& parsed) {
    return parsed.Parsed && (parsed.Parsed->Which == cli::Command::Help || parsed.Parsed->Which == cli::Command::Version);
}

}  // namespace

int main(int argc, char** argv) {
    core::files::UseUtf8Console();
    // --help and --version print fixed text and go without a QCoreApplication (its event
    // dispatcher, locale and logging set-up). The bytes of argv tell them apart on every system,
    // as the options are ASCII; any other command line is taken again from Qt, which reads it
    // right on Windows too, and the data folder and the database's watcher need the application.
    cli::ParsedArguments parsed = cli::ParseArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    std::optional<QCoreApplication> application;
    if (!NeedsNothingOfQt(parsed)) {
        application.emplace(argc, argv);
        core::files::NameTheTool();
        parsed = cli::ParseArguments(QtArguments());
    }

    cli::Streams streams;
    streams.OutFile = stdout;
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // the chunks are large already: no second copy
    streams.Out.reserve(cli::Streams::kChunk + 4096);
    cli::ExitCode code = cli::ExitCode::Usage;
    if (!parsed.Parsed) {
        streams.Err = "用法错误：" + parsed.UsageError + "\n请运行“qx7-stash --help”查看用法。\n";
    } else {
        const cli::Context context{application ? core::files::AppDir().Dir : std::filesystem::path(), QX_VERSION};
        code = cli::Run(*parsed.Parsed, context, streams);
    }
    streams.Flush();
    std::fflush(stdout);
    Write(stderr, streams.Err);
    return static_cast<int>(code);
}
