# Builds, once, the Qt for Windows the project links against: Debian's own qt6-base source,
# cross-compiled with MinGW-w64, installed into the cache. Sourced by build-windows.

# Ninja's "[done/total]" lines shortened to one line per percent.
show_progress() {
    local last=-1 line done total percent
    while IFS= read -r line; do
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
            percent=$((done * 100 / total))
            if ((percent != last)); then
                printf '  Qt: %3d%% (%d of %d steps)\n' "$percent" "$done" "$total"
                last=$percent
            fi
        elif [[ $line == *"error"* || $line == FAILED* ]]; then
            printf '%s\n' "$line"
        fi
    done
}

# Debian's qt6-base source of the host's version (the cross-build runs the host's moc, rcc and
# uic), unpacked with Debian's patches.
fetch_qt_source() {
    local source_dir="$cache_root/src"
    if [ -d "$source_dir/qt6-base-$qt_version" ]; then return; fi
    step "Fetching Debian's qt6-base source"
    mkdir -p "$source_dir"
    (cd "$source_dir" && apt-get source --download-only "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" >/dev/null)
    (cd "$source_dir" && dpkg-source -x --no-check qt6-base_*.dsc "qt6-base-$qt_version")
}

build_qt_for_windows() {
    if [ -f "$qt_prefix/.complete" ]; then
        step "Qt $qt_version for Windows: cached in $qt_prefix"
        return
    fi
    enable_source_packages
    fetch_qt_source
    local source_dir="$cache_root/src/qt6-base-$qt_version"
    local build_dir="$cache_root/build-qt-$qt_key"
    step "Building Qt $qt_version for Windows (about 40 minutes on two cores, once)"
    cmake -G Ninja -S "$source_dir" -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${qt_configure_options[@]}" >"$build_dir.configure.log" 2>&1 \
        || { tail -40 "$build_dir.configure.log"; return 1; }
    local started=$SECONDS
    set -o pipefail
    cmake --build "$build_dir" 2>&1 | tee "$build_dir.build.log" | show_progress
    cmake --install "$build_dir" >"$build_dir.install.log"
    touch "$qt_prefix/.complete"
    step "Qt built in $(((SECONDS - started) / 60)) min; $(du -sh "$qt_prefix" | cut -f1) installed"
    rm -rf "$build_dir"
}
