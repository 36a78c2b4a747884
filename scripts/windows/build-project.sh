# Cross-builds GoogleTest (once, into the cache) and the project for Windows. Sourced by
# build-windows.

windows_build_dir="$repo_root/build/windows"

# Debian's googletest source, cross-built: the core tests link against it.
build_gtest_for_windows() {
    if [ -f "$gtest_prefix/.complete" ]; then
        step "GoogleTest for Windows: cached in $gtest_prefix"
        return
    fi
    enable_source_packages
    local source_dir="$cache_root/src/googletest" download_dir="$cache_root/src/gtest-download"
    if [ ! -d "$source_dir" ]; then
        step "Fetching Debian's googletest source"
        mkdir -p "$download_dir"
        (cd "$download_dir" && run_logged "$download_dir/apt-get-source.log" apt-get source --download-only googletest)
        (cd "$download_dir" && run_logged "$download_dir/dpkg-source.log" dpkg-source -x --no-check googletest_*.dsc "$source_dir")
    fi
    step "Building GoogleTest for Windows"
    local build_dir="$cache_root/build-googletest"
    run_logged "$build_dir.configure.log" cmake -G Ninja -S "$source_dir" -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -Dgtest_disable_pthreads=ON
    run_logged "$build_dir.build.log" cmake --build "$build_dir"
    run_logged "$build_dir.install.log" cmake --install "$build_dir"
    touch "$gtest_prefix/.complete"
    rm -rf "$build_dir" "$build_dir".*.log
}

# with_tests: 1 builds the core tests too. -O2, as the Linux builds: GCC 12's -O3 warns
# falsely (-Wrestrict) inside libstdc++'s string concatenation. xxhash is used header-only:
# its one header (from libxxhash-dev, which scripts/setup installs) is copied into a folder of
# its own, since the host's /usr/include must not reach the cross-compiler.
build_project_for_windows() {
    local with_tests=$1
    step "Cross-building the tool and qx7-stash$( ((with_tests)) && echo " and the core tests") for Windows"
    mkdir -p "$windows_build_dir/xxhash"
    run cp -p /usr/include/xxhash.h "$windows_build_dir/xxhash/"
    run_logged "$windows_build_dir/configure.log" cmake -G Ninja -S "$repo_root" -B "$windows_build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_FIND_ROOT_PATH="$qt_prefix;$gtest_prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQX_XXHASH_INCLUDE_DIR="$windows_build_dir/xxhash" \
        -DQX_WERROR=ON -DQX_BUILD_BENCH=OFF -DBUILD_TESTING="$( ((with_tests)) && echo ON || echo OFF)"
    run cmake --build "$windows_build_dir"
}
