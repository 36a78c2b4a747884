# Shared by the Windows build steps: where things live and how a step reports itself.
# Sourced, not run.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/qx7-stash-tool"
qt_version=6.4.2

# What the Qt for Windows is configured with. The cache folder's name carries a hash of
# these, so changing one builds a new Qt beside the old instead of reusing a wrong one.
qt_configure_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    # Debian's source has no wintab.h.
    -DFEATURE_tabletevent=OFF
    # The Windows platform plugin of this Qt does not build without OpenGL.
    -DFEATURE_opengl_dynamic=ON
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
)
qt_key="$(printf '%s\n' "$qt_version" "${qt_configure_options[@]}" | sha1sum | cut -c1-10)"
qt_prefix="$cache_root/qt-$qt_version-win64-$qt_key"
gtest_prefix="$cache_root/googletest-win64"
toolchain_file="$repo_root/cmake/mingw-w64-x86_64.cmake"

# The step under way, named again when something in it fails.
current_step=""
step() {
    current_step="$*"
    printf '\n== %s\n' "$*"
}

# Words as they could be typed again.
quoted() {
    local word shown=()
    for word in "$@"; do
        if [[ $word =~ ^[-A-Za-z0-9_./:=,+@%]+$ ]]; then
            shown+=("$word")
        else
            shown+=("'${word//\'/\'\\\'\'}'")
        fi
    done
    printf '%s' "${shown[*]}"
}

# Commands are shown on the output the build started with, even where a command's own
# output goes to a file.
show_command() { printf '  $ %s\n' "$(quoted "$@")" >&"${console:-1}"; }

# From here on, any command that fails stops the build with a report of the step, the command
# and its exit status, inside functions and command substitutions too. Only the innermost
# failure is reported: a substitution that fails makes its command fail as well.
report_failures() {
    set -eE -o pipefail
    shopt -s inherit_errexit
    exec {console}>&1
    failure_reported=$(mktemp)
    trap 'rm -f "$failure_reported"' EXIT
    trap 'fail $? "$BASH_COMMAND"' ERR
}

# fail STATUS COMMAND [LINE...]: reports the failure (once) and exits with STATUS.
fail() {
    local status=$1 command=$2
    shift 2
    trap - ERR
    if [ ! -s "${failure_reported:-}" ]; then
        {
            printf '\nFAILED in step: %s\n' "${current_step:-(before the first step)}"
            printf '  command: %s\n' "$command"
            printf '  exit status: %s\n' "$status"
            if (($# > 0)); then printf '  %s\n' "$@"; fi
        } >&2
        if [ -n "${failure_reported:-}" ]; then echo reported >"$failure_reported"; fi
    fi
    exit "$status"
}

# Runs a command after showing it; its failure is reported with the command as run.
run() {
    show_command "$@"
    local status=0
    "$@" || status=$?
    if ((status != 0)); then fail "$status" "$(quoted "$@")"; fi
}

# The same, its output kept in LOG and shown (the end of it) only when it fails.
run_logged() {
    local log=$1
    shift
    show_command "$@"
    local status=0
    "$@" >"$log" 2>&1 || status=$?
    if ((status != 0)); then
        local last
        mapfile -t last < <(tail -n 30 "$log")
        fail "$status" "$(quoted "$@")" "its last lines (all in $log):" "${last[@]}"
    fi
}
