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
toolchain_file="$repo_root/cmake/mingw-w64-x86_64.cmake"

step() { printf '\n== %s\n' "$*"; }
