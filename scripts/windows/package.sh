# Packs the cross-built programs with everything they load into the zip a player unpacks and
# runs. The DLLs are found from the programs' imports, followed recursively, not from a list.
# Sourced by build-windows.

objdump=x86_64-w64-mingw32-objdump
mingw_runtime_dirs=(/usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)

# The DLL of that name shipped with Qt or MinGW, or nothing for one of Windows' own.
find_dll() {
    local name=$1 dir found
    for dir in "$qt_prefix/bin" "${mingw_runtime_dirs[@]}"; do
        found=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
        if [ -n "$found" ]; then
            printf '%s\n' "$found"
            return
        fi
    done
}

# Copies into folder every DLL the given binaries import that is not part of Windows, and
# what those import in turn.
copy_imported_dlls() {
    local folder=$1
    shift
    local queue=("$@") binary name dll
    while ((${#queue[@]} > 0)); do
        binary=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r name; do
            [ -e "$folder/$name" ] && continue
            dll=$(find_dll "$name")
            [ -n "$dll" ] || continue   # a system DLL (KERNEL32.dll, USER32.dll, ...)
            cp "$dll" "$folder/$name"
            queue+=("$folder/$name")
        done < <("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p')
    done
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
    copy_imported_dlls "$stage" "$stage"/*.exe "$stage"/plugins/*/*.dll
    # The plugins' own imports land beside the programs, where Windows looks for them.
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
    (cd "$stage/.." && python3 -m zipfile -c "$zip_file" "$name")
    step "Wrote dist/$name.zip ($(du -h "$zip_file" | cut -f1)); it holds:"
    (cd "$stage" && find . -type f | sort | sed 's|^\./|  |')
}
