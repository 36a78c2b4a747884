// What qx7-stash's exit status tells a script.
#pragma once

namespace cli {

enum class ExitCode {
    Ok = 0,
    FileError = 1,    // a file could not be read or written (a failed backup included)
    Usage = 2,        // unknown command or option, missing argument, a number that is not a whole number
    NotLoadable = 3,  // the stash file is not loadable
    Refused = 4,      // the change was refused: nothing was written
    NotDurable = 5,   // the change was written, but the system could not confirm it reached the disk
};

}  // namespace cli
