# Runs what was cross-built under Wine: the core tests, the command-line program against the
# Linux one on the same files, and the tool itself on a stash at a path with Chinese
# characters and a space, with a screenshot. Sourced by build-windows.

wine_prefix="$cache_root/wine-prefix"
linux_reference_dir="$repo_root/build/linux-reference"

# Wine reads file names and arguments in the locale's character set: UTF-8, for the Chinese ones.
wine_env=(env WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8)
run_wine() { "${wine_env[@]}" wine "$@"; }
windows_path() { "${wine_env[@]}" winepath -w "$1"; }

# A Wine prefix, made once, with a CJK font standing in for the Chinese fonts the tool asks for.
prepare_wine() {
    if [ ! -f "$wine_prefix/.complete" ]; then
        step "Making a Wine prefix"
        "${wine_env[@]}" wineboot -i >/dev/null 2>&1
        cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$wine_prefix/drive_c/windows/Fonts/"
        local face
        for face in "宋体" "SimSun" "新宋体" "NSimSun" "微软雅黑" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2" \
            "Segoe UI" "Tahoma"; do
            run_wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f \
                >/dev/null 2>&1
        done
        touch "$wine_prefix/.complete"
    fi
}

run_core_tests_under_wine() {
    step "Core tests under Wine"
    local runtime="$(windows_path "$qt_prefix/bin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(windows_path /usr/x86_64-w64-mingw32/lib)"
    local test failed=0
    while read -r test; do
        if WINEPATH="$runtime" run_wine "$test" --gtest_brief=1 >"$test.log" 2>&1; then
            printf '  passed  %s\n' "$(basename "$test")"
        else
            printf '  FAILED  %s\n' "$(basename "$test")"
            grep -E 'Failure|FAILED|error' "$test.log" | head -20
            failed=1
        fi
    done < <(find "$windows_build_dir/tests" -name '*.exe' | sort)
    return $failed
}

# The Linux qx7-stash, for comparing values.
build_linux_reference() {
    cmake -G Ninja -S "$repo_root" -B "$linux_reference_dir" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_UI=OFF \
        -DBUILD_TESTING=OFF -DQX_BUILD_BENCH=OFF >/dev/null
    cmake --build "$linux_reference_dir" --target qx7-stash >/dev/null
}

# Same values, key order and spacing aside.
same_json() { python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' "$1" "$2"; }

check_programs_under_wine() {
    local unpacked=$1 work=$2
    local wine_cli="$unpacked/qx7-stash.exe" linux_cli="$linux_reference_dir/bin/qx7-stash"
    local stash="$work/存档 文件/共享 仓库.qxs" database="$work/存档 文件/物品 数据库.txt"
    mkdir -p "$work/存档 文件"
    # Two records: the rune of the seed entry at (3, 4), and one no entry names.
    printf '\x4A\x4D\x02\x00\x10\x00\xA0\x00\x05\x0C\xF9\x7C\xEF\x03\x10\x00\xA0\x00\x05\x04\xF8\x11\x22\x33\x44' >"$stash"
    # The seed entry, and a line saved in GB18030 ("符文" in that code page).
    { printf '伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n'; printf '\xb7\xfb\xce\xc4|1X1|GB18030|1000A0000504F811223344\r\n'; } \
        >"$database"

    step "qx7-stash.exe under Wine beside the Linux program"
    run_wine "$wine_cli" list "$(windows_path "$stash")" --json --db "$(windows_path "$database")" >"$work/wine-list.json"
    "$linux_cli" list "$stash" --json --db "$database" >"$work/linux-list.json"
    same_json "$work/wine-list.json" "$work/linux-list.json" || { echo "list --json differs"; return 1; }
    run_wine "$wine_cli" db list --json --db "$(windows_path "$database")" >"$work/wine-db.json"
    "$linux_cli" db list --json --db "$database" >"$work/linux-db.json"
    same_json "$work/wine-db.json" "$work/linux-db.json" || { echo "db list --json differs (GB18030 line)"; return 1; }
    grep -q '"name": "符文"' "$work/wine-db.json" || { echo "the GB18030 line was not read as such"; return 1; }
    echo "  list --json and db list --json (with a GB18030 line) give the same values"

    # A stash with a second hard link is written in place, so the other name sees the change.
    ln "$stash" "$work/存档 文件/另一个名字.qxs"
    run_wine "$wine_cli" clear "$(windows_path "$stash")" >/dev/null
    cmp -s "$work/存档 文件/另一个名字.qxs" <(printf '\x4A\x4D\x00\x00') || { echo "the hard link did not see the clear"; return 1; }
    run_wine "$wine_cli" undo "$(windows_path "$stash")" >/dev/null
    "$linux_cli" list "$stash" >/dev/null || { echo "undo under Wine did not bring the records back"; return 1; }
    echo "  clear on a hard-linked stash reached both names; undo brought it back"
}

# The tool on the stash at the Chinese path: its main window and the count message must show.
check_tool_under_wine() {
    local unpacked=$1 work=$2
    local stash="$work/存档 文件/共享 仓库.qxs"
    step "The tool under Wine (Xvfb)"
    local log="$work/tool.log" argument
    argument=$(windows_path "$stash")
    # A Wine server started without a display (by winepath, or the command-line program) would
    # give the tool no window driver: stop it, so that the tool starts one on Xvfb's display.
    "${wine_env[@]}" wineserver -k 2>/dev/null || true
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        "$@" &
        tool=$!
        for _ in $(seq 1 60); do
            sleep 1
            windows=$(xwininfo -root -tree 2>/dev/null)
            # The count message box is titled "QX7", the main window "QX7共享仓库工具".
            if grep -q "\"QX7\"" <<<"$windows" && [ "$(grep -c "\"QX7" <<<"$windows")" -ge 2 ]; then
                sleep 10  # Wine paints the message box a moment after mapping it
                windows=$(xwininfo -root -tree)
                printf "%s\n" "$windows" >"'"$work/windows.txt"'"
                # The main window (no window manager, so no frame), with the message box put
                # over it from its own window: a capture of the root shows that one black.
                geometry() { grep "$1" <<<"$windows" | grep -o "[0-9]*x[0-9]*+[0-9]*+[0-9]*" | head -1; }
                main=$(geometry "QX7共享仓库工具")
                box=$(geometry "\"QX7\"")
                IFS="x+" read -r _ _ main_x main_y <<<"$main"
                IFS="x+" read -r _ _ box_x box_y <<<"$box"
                box_id=$(grep "\"QX7\"" <<<"$windows" | awk "{print \$1}")
                xwd -id "$box_id" -silent | convert xwd:- "'"$work/box.png"'"
                xwd -root -silent | convert xwd:- -crop "$main" +repage "'"$work/box.png"'" \
                    -geometry "+$((box_x - main_x))+$((box_y - main_y))" -composite "'"$work/windows.png"'"
                break
            fi
        done
        kill $tool 2>/dev/null; wait $tool 2>/dev/null; true
    ' _ "${wine_env[@]}" wine "$unpacked/qx7-stash-tool.exe" "$argument" >"$log" 2>&1
    if [ ! -f "$work/windows.png" ]; then
        echo "the tool's window and count message did not show"; cat "$log"; return 1
    fi
    grep -E '"(QX7|QX7共享仓库工具)"' "$work/windows.txt" | sed 's/^ */  window: /' | head -4
    # Left in the build folder, so that a check never changes the checkout; docs/windows.png
    # is a copy of one.
    cp "$work/windows.png" "$windows_build_dir/windows.png"
    echo "  screenshot: build/windows/windows.png"
}

check_under_wine() {
    local zip_file=$1
    prepare_wine
    run_core_tests_under_wine
    build_linux_reference
    local work
    work=$(mktemp -d)
    # Unpacked where a player might, into a folder whose name has Chinese and a space.
    python3 -m zipfile -e "$zip_file" "$work/下载 文件"
    local unpacked
    unpacked=$(find "$work/下载 文件" -maxdepth 1 -mindepth 1 -type d)
    check_programs_under_wine "$unpacked" "$work"
    check_tool_under_wine "$unpacked" "$work"
    rm -rf "$work"
    step "The Windows build runs under Wine"
}
