// qx7-stash's commands, run over a parsed command line. The output is gathered as text and
// written by the caller: data for standard output (UTF-8), messages for standard error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/arguments.h"
#include "cli/exit_codes.h"

namespace cli {

struct Streams {
    std::string Out;
    std::string Err;
    // Where Out goes once it has grown to a chunk; none keeps everything in Out. Writing in
    // chunks keeps a large listing from touching more fresh memory than one chunk, which is
    // costly on first touch: one pipe's worth on Linux.
    std::FILE* OutFile = nullptr;
    static constexpr std::size_t kChunk = 64 * 1024;

    void FlushWhenLarge() {
        if (OutFile && Out.size() >= kChunk) Flush();
    }
    // Writes Out to OutFile and empties it, keeping its memory for the next chunk.
    void Flush();
};

struct Context {
    std::filesystem::path DataFolder;  // the tool's data folder: database.txt and the backups
    std::string Version;
};

ExitCode Run(const Invocation& invocation, const Context& context, Streams& streams);

// The text of --help, in Chinese.
std::string HelpText();

}  // namespace cli
