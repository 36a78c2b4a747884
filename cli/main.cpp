// qx7-stash: the tool's command-line program.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    core::files::UseUtf8Console();
    QCoreApplication application(argc, argv);
    core::files::NameTheTool();

    std::vector<std::string> arguments;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());

    cli::Streams streams;
    streams.OutFile = stdout;
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // the chunks are large already: no second copy
    streams.Out.reserve(cli::Streams::kChunk + 4096);
    cli::ExitCode code = cli::ExitCode::Usage;
    const cli::ParsedArguments parsed = cli::ParseArguments(arguments);
    if (!parsed.Parsed) {
        streams.Err = "用法错误：" + parsed.UsageError + "\n请运行“qx7-stash --help”查看用法。\n";
    } else {
        const bool needsData = parsed.Parsed->Which != cli::Command::Help && parsed.Parsed->Which != cli::Command::Version;
        const cli::Context context{needsData ? core::files::AppDir().Dir : std::filesystem::path(), QX_VERSION};
        code = cli::Run(*parsed.Parsed, context, streams);
    }
    streams.Flush();
    std::fflush(stdout);
    Write(stderr, streams.Err);
    return static_cast<int>(code);
}
