// qx7-stash run as a real process: a copy of the program in a folder of its own (named with
// Chinese characters and a space), which is therefore its data folder, as installed.
#pragma once

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace cli_testing {

struct Finished {
    int Code = -1;
    std::string Out;
    std::string Err;
};

class CliProcess {
public:
    CliProcess();
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Database() const { return folder_ / "database.txt"; }
    // A file for the commands to work on, in a folder whose name has Chinese and a space.
    std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const;
    Finished Run(const QStringList& arguments) const;

private:
    testing_support::ScratchDir scratch_;
    std::filesystem::path folder_;
    std::filesystem::path files_;
};

QString Arg(const std::filesystem::path& path);

// A file's whole content, as bytes in a string.
std::string FileText(const std::filesystem::path& path);

// The stash of these records (hex), its header counting them: as text, the way files are written.
std::string StashOf(const std::vector<std::string>& records);

// The hex of a record (hex) with cell (x, y) written into it.
std::string RecordAt(const std::string& record, int x, int y);

// The label of the stash's state in the history the program keeps in its data folder; empty
// when nothing was recorded.
std::string LabelOfCurrentState(const CliProcess& qx, const std::filesystem::path& stash);

}  // namespace cli_testing
