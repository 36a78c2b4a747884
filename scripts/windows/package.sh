# Packs the cross-built programs with everything they load into the zip a player unpacks and
# runs. The DLLs are found from the programs' imports, followed recursively, not from a list.
# Sourced by build-windows.

objdump=x86_64-w64-mingw32-objdump

# DLLs that come with every Windows 10 and 11, never packed. An import that is neither one of
# these nor found with Qt or MinGW stops the packing: a zip without it would not start.
windows_dlls=(
    advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d9 d3d11 dwmapi dwrite dxgi gdi32
    imm32 kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 opengl32 setupapi shcore shell32
    shlwapi user32 userenv uxtheme version winmm ws2_32 wtsapi32
)

is_windows_dll() {
    local name=${1,,} own
    name=${name%.dll}
    # API sets (api-ms-win-core-synch-l1-2-0.dll, ...) are Windows' names for its own DLLs.
    if [[ $name == api-ms-win-* || $name == ext-ms-win-* ]]; then return 0; fi
    for own in "${windows_dlls[@]}"; do
        if [ "$name" = "$own" ]; then return 0; fi
    done
    return 1
}

# Where MinGW keeps the DLLs its programs load (libstdc++, libgcc_s, libwinpthread). Asked of
# the compiler each time, so never before the packages are installed.
mingw_runtime_dirs() {
    local libgcc
    libgcc=$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)
    dirname "$libgcc"
    echo /usr/x86_64-w64-mingw32/lib
}

# The folders a packed DLL may come from: Qt's, then MinGW's.
dll_search_dirs() {
    echo "$qt_prefix/bin"
    mingw_runtime_dirs
}

imports_of() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }

# Copies into folder every DLL the given binaries import that is not part of Windows, and
# what those import in turn. Fails naming every import that is found nowhere.
copy_imported_dlls() {
    local folder=$1
    shift
    local listing dirs imports queue=("$@") missing=() binary name dir dll
    listing=$(dll_search_dirs)
    mapfile -t dirs <<<"$listing"
    while ((${#queue[@]} > 0)); do
        binary=${queue[0]}
        queue=("${queue[@]:1}")
        imports=$(imports_of "$binary")
        for name in $imports; do
            if is_windows_dll "$name" || [ -e "$folder/$name" ]; then continue; fi
            dll=""
            for dir in "${dirs[@]}"; do
                dll=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit)
                if [ -n "$dll" ]; then break; fi
            done
            if [ -z "$dll" ]; then
                missing+=("$name, imported by ${binary#"$folder/"}")
                continue
            fi
            cp "$dll" "$folder/$name"
            queue+=("$folder/$name")
        done
    done
    if ((${#missing[@]} > 0)); then
        fail 1 "copy_imported_dlls $(quoted "$folder")" \
            "DLLs found neither in ${dirs[*]} nor among Windows' own (windows_dlls in scripts/windows/package.sh):" \
            "${missing[@]/#/  }"
    fi
}

package_for_windows() {
    local version
    version=$(sed -n 's/^project(qx7_stash_tool VERSION \([0-9.]*\).*/\1/p' "$repo_root/CMakeLists.txt")
    local name="qx7-stash-tool-$version-windows-x64"
    local stage="$windows_build_dir/package/$name"
    step "Packing $name.zip"
    rm -rf "$stage"
    mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations"

    cp "$windows_build_dir/bin/qx7-stash-tool.exe" "$windows_build_dir/bin/qx7-stash.exe" "$stage/"
    cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
    cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
    # The plugins' own imports land beside the programs, where Windows looks for them.
    echo "  the DLLs the programs and plugins import, from $(dll_search_dirs | tr '\n' ' ')"
    copy_imported_dlls "$stage" "$stage"/*.exe "$stage"/plugins/*/*.dll
    # Debian's MinGW runtime keeps its debugging symbols (libstdc++ alone is 23 MB with them).
    find "$stage" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
    cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
    cp "$repo_root/scripts/windows/qt.conf" "$stage/"
    cp "$repo_root/scripts/windows/使用说明.txt" "$stage/"

    mkdir -p "$repo_root/dist"
    zip_file="$repo_root/dist/$name.zip"   # for the check
    rm -f "$zip_file"
    # Python's zipfile marks non-ASCII names as UTF-8 (Info-ZIP's zip does not), so that
    # Explorer shows 使用说明.txt by its name.
    (cd "$stage/.." && run python3 -m zipfile -c "$zip_file" "$name")
    step "Wrote dist/$name.zip ($(du -h "$zip_file" | cut -f1)); it holds:"
    (cd "$stage" && find . -type f | sort | sed 's|^\./|  |')
}
