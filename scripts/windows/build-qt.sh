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
    local version
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    (cd "$source_dir" && run_logged "$source_dir/apt-get-source.log" apt-get source --download-only "qt6-base=$version")
    (cd "$source_dir" && run_logged "$source_dir/dpkg-source.log" dpkg-source -x --no-check qt6-base_*.dsc "qt6-base-$qt_version")
}

# The archive of a prebuilt Qt for Windows of this version and key, in the folder named by
# --prebuilt or QX_WINDOWS_PREBUILT; nothing when there is none. An archive holds the cache's
# qt-<version>-win64-<key>/ and googletest-win64/ folders.
prebuilt_archive() {
    local folder=${prebuilt_dir:-${QX_WINDOWS_PREBUILT:-}}
    if [ -z "$folder" ]; then return 0; fi
    if [ ! -d "$folder" ]; then
        fail 1 "--prebuilt / QX_WINDOWS_PREBUILT=$(quoted "$folder")" "there is no such folder"
    fi
    local archive="$folder/qt-$qt_version-win64-$qt_key.tar.xz"
    if [ -f "$archive" ]; then
        printf '%s\n' "$archive"
    else
        local others
        others=$(cd "$folder" && find . -maxdepth 1 -name 'qt-*-win64-*.tar.xz' -printf ' %f')
        echo "  $folder holds no $(basename "$archive") (this Qt's version and configure options;" \
            "it holds:${others:- nothing of the kind})" >&2
    fi
}

# Unpacked beside the cache's folders and then moved in, so that an interrupted unpacking
# leaves no folder that looks complete.
unpack_prebuilt_qt() {
    local archive=$1
    step "Qt $qt_version for Windows: unpacking the prebuilt $(basename "$archive")"
    mkdir -p "$cache_root"
    local staging
    staging=$(mktemp -d "$cache_root/unpacking.XXXXXX")
    run tar -xJf "$archive" -C "$staging"
    local qt_folder
    qt_folder=$(basename "$qt_prefix")
    if [ ! -f "$staging/$qt_folder/.complete" ]; then
        fail 1 "tar -xJf $(quoted "$archive")" "the archive holds no complete $qt_folder/"
    fi
    rm -rf "$qt_prefix"
    mv "$staging/$qt_folder" "$qt_prefix"
    if [ ! -f "$gtest_prefix/.complete" ] && [ -f "$staging/googletest-win64/.complete" ]; then
        rm -rf "$gtest_prefix"
        mv "$staging/googletest-win64" "$gtest_prefix"
    fi
    rm -rf "$staging"
    echo "  into $qt_prefix ($(du -sh "$qt_prefix" | cut -f1))"
}

build_qt_for_windows() {
    if [ -f "$qt_prefix/.complete" ]; then
        step "Qt $qt_version for Windows: cached in $qt_prefix"
        return
    fi
    local archive
    archive=$(prebuilt_archive)
    if [ -n "$archive" ]; then
        unpack_prebuilt_qt "$archive"
        return
    fi
    enable_source_packages
    fetch_qt_source
    local source_dir="$cache_root/src/qt6-base-$qt_version"
    local build_dir="$cache_root/build-qt-$qt_key"
    step "Building Qt $qt_version for Windows (about 40 minutes on two cores, once)"
    run_logged "$build_dir.configure.log" cmake -G Ninja -S "$source_dir" -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${qt_configure_options[@]}"
    local started=$SECONDS
    show_command cmake --build "$build_dir"
    local status=0
    cmake --build "$build_dir" 2>&1 | tee "$build_dir.build.log" | show_progress || status=${PIPESTATUS[0]}
    if ((status != 0)); then
        fail "$status" "$(quoted cmake --build "$build_dir")" "the whole output is in $build_dir.build.log"
    fi
    run_logged "$build_dir.install.log" cmake --install "$build_dir"
    touch "$qt_prefix/.complete"
    step "Qt built in $(((SECONDS - started) / 60)) min; $(du -sh "$qt_prefix" | cut -f1) installed"
    rm -rf "$build_dir"
}
