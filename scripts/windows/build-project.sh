# Cross-builds GoogleTest (once, into the cache) and the project for Windows. Sourced by
# build-windows.

gtest_prefix="$cache_root/googletest-win64"
windows_build_dir="$repo_root/build/windows"

# Debian's googletest source, cross-built: the core tests link against it.
build_gtest_for_windows() {
    if [ -f "$gtest_prefix/.complete" ]; then return; fi
    enable_source_packages
    local source_dir="$cache_root/src/googletest"
    if [ ! -d "$source_dir" ]; then
        step "Fetching Debian's googletest source"
        mkdir -p "$cache_root/src/gtest-download"
        (cd "$cache_root/src/gtest-download" && apt-get source --download-only googletest >/dev/null 2>&1 &&
            dpkg-source -x --no-check googletest_*.dsc "$source_dir" >/dev/null)
    fi
    step "Building GoogleTest for Windows"
    local build_dir="$cache_root/build-googletest"
    cmake -G Ninja -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -Dgtest_disable_pthreads=ON >/dev/null
    cmake --build "$build_dir" >/dev/null
    cmake --install "$build_dir" >/dev/null
    touch "$gtest_prefix/.complete"
    rm -rf "$build_dir"
}

# with_tests: 1 builds the core tests too. -O2, as the Linux builds: GCC 12's -O3 warns
# falsely (-Wrestrict) inside libstdc++'s string concatenation.
build_project_for_windows() {
    local with_tests=$1
    step "Cross-building the tool and qx7-stash for Windows"
    cmake -G Ninja -S "$repo_root" -B "$windows_build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_FIND_ROOT_PATH="$qt_prefix;$gtest_prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQX_WERROR=ON -DQX_BUILD_BENCH=OFF -DBUILD_TESTING="$( ((with_tests)) && echo ON || echo OFF)" >/dev/null
    cmake --build "$windows_build_dir"
}
