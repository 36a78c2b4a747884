// One write through file_io, for a test that watches its system calls under strace:
//   file_io_writer replace|replace-or-in-place|write-in-place PATH HEX
// Prints "<error kind> <in place> <touched>" and exits with 0 once the write has run.
#include <cstdio>
#include <string>

#include "core/files/file_io.h"
#include "hex_bytes.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    const std::filesystem::path path = argv[2];
    const std::vector<std::uint8_t> bytes = testing_support::Bytes(argv[3]);
    core::files::WriteResult result;
    if (mode == "replace") {
        result.Error = core::files::ReplaceFile(path, bytes);
    } else if (mode == "replace-or-in-place") {
        result = core::files::ReplaceFileOrWriteInPlace(path, bytes);
    } else if (mode == "write-in-place") {
        result.Error = core::files::WriteInPlace(path, bytes);
    } else {
        return 2;
    }
    std::printf("%d %d %d\n", static_cast<int>(result.Error.Kind), result.InPlace ? 1 : 0, result.Touched ? 1 : 0);
    return 0;
}
