# Runs what was cross-built under Wine: the core tests, the command-line program against the
# Linux one on the same files, and the tool itself on a stash at a path with Chinese
# characters and a space, with a screenshot. Sourced by build-windows.

wine_prefix="$cache_root/wine-prefix"
linux_reference_dir="$repo_root/build/linux-reference"

# Wine reads file names and arguments in the locale's character set: UTF-8, for the Chinese
# ones. Of its own messages only the loader's errors are kept: they say why a program did not
# start (a DLL not found, and by whom it was needed).
wine_env=(env WINEPREFIX="$wine_prefix" WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8)
windows_path() { "${wine_env[@]}" winepath -w "$1"; }

# wine_attempt ERRORS PROGRAM ARGUMENT...: runs a Windows program under Wine after showing it,
# its standard error into the file ERRORS; returns the program's status.
wine_attempt() {
    local errors=$1
    shift
    show_command wine "$@"
    "${wine_env[@]}" wine "$@" 2>"$errors"
}

# What a failed program's status and standard error say.
wine_failure_lines() {
    local status=$1 errors=$2
    if ((status == 53)); then
        echo "Wine could not start the program (Wine's status 53). Wine said:"
        grep -E ':err:|^wine: ' "$errors" || echo "(nothing)"
    elif [ -s "$errors" ]; then
        echo "its standard error ended:"
        tail -n 20 "$errors"
    fi
}

# Runs a Windows program under Wine; its standard error is passed on, and a failure is reported
# in Wine's words.
run_wine() {
    local errors status=0
    errors=$(mktemp)
    wine_attempt "$errors" "$@" || status=$?
    if ((status != 0)); then
        local lines
        mapfile -t lines < <(wine_failure_lines "$status" "$errors")
        rm -f "$errors"
        fail "$status" "wine $(quoted "$@")" "${lines[@]}"
    fi
    cat "$errors" >&2
    rm -f "$errors"
}

# A Wine prefix, made once, with a CJK font standing in for the Chinese fonts the tool asks for.
prepare_wine() {
    if [ -f "$wine_prefix/.complete" ]; then return; fi
    step "Making a Wine prefix in $wine_prefix"
    mkdir -p "$cache_root"
    run_logged "$cache_root/wineboot.log" "${wine_env[@]}" wineboot -i
    run cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$wine_prefix/drive_c/windows/Fonts/"
    local face
    echo "  the Chinese and Windows UI fonts stand for WenQuanYi Micro Hei:"
    for face in "宋体" "SimSun" "新宋体" "NSimSun" "微软雅黑" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2" \
        "Segoe UI" "Tahoma"; do
        run_logged "$cache_root/wine-reg.log" "${wine_env[@]}" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
            /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f
    done
    touch "$wine_prefix/.complete"
}

# The core tests that failed; reported after the programs' checks, which do not depend on them.
core_tests_failed=()

run_core_tests_under_wine() {
    step "Core tests under Wine"
    local runtime dir listing
    runtime=$(windows_path "$qt_prefix/bin")
    listing=$(mingw_runtime_dirs)
    while read -r dir; do runtime+=";$(windows_path "$dir")"; done <<<"$listing"
    echo "  with WINEPATH=$runtime"
    listing=$(find "$windows_build_dir/tests" -name '*.exe' | sort)
    if [ -z "$listing" ]; then fail 1 "find $(quoted "$windows_build_dir/tests") -name '*.exe'" "no core tests were built"; fi
    local tests test status failed=()
    mapfile -t tests <<<"$listing"
    for test in "${tests[@]}"; do
        status=0
        WINEPATH="$runtime" wine_attempt "$test.errors" "$test" --gtest_brief=1 >"$test.log" || status=$?
        if ((status == 0)); then
            printf '  passed  %s\n' "$(basename "$test")"
        else
            printf '  FAILED  %s: exit status %d (its output: %s)\n' "$(basename "$test")" "$status" "$test.log"
            { grep -hE 'Failure|FAILED|error' "$test.log" "$test.errors" || true; } | head -20 | sed 's/^/    /'
            wine_failure_lines "$status" "$test.errors" | sed 's/^/    /'
            failed+=("$(basename "$test")")
        fi
    done
    core_tests_failed=("${failed[@]}")
}

# The Linux qx7-stash, for comparing values.
build_linux_reference() {
    step "The Linux qx7-stash, to compare with"
    run_logged "$linux_reference_dir.configure.log" cmake -G Ninja -S "$repo_root" -B "$linux_reference_dir" \
        -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_UI=OFF -DBUILD_TESTING=OFF -DQX_BUILD_BENCH=OFF
    run_logged "$linux_reference_dir.build.log" cmake --build "$linux_reference_dir" --target qx7-stash
}

# Same values, key order and spacing aside; both shown when they differ.
expect_same_json() {
    local wine_json=$1 linux_json=$2 what=$3
    show_command same_json "$wine_json" "$linux_json"
    if ! python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' \
        "$wine_json" "$linux_json"; then
        local wine_text linux_text
        wine_text=$(head -c 2000 "$wine_json") linux_text=$(head -c 2000 "$linux_json")
        fail 1 "same_json $(quoted "$wine_json" "$linux_json")" "$what differs:" "under Wine: $wine_text" \
            "on Linux: $linux_text"
    fi
}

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
    local stash_w database_w
    stash_w=$(windows_path "$stash") database_w=$(windows_path "$database")
    run_wine "$wine_cli" list "$stash_w" --json --db "$database_w" >"$work/wine-list.json"
    run "$linux_cli" list "$stash" --json --db "$database" >"$work/linux-list.json"
    expect_same_json "$work/wine-list.json" "$work/linux-list.json" "list --json"
    run_wine "$wine_cli" db list --json --db "$database_w" >"$work/wine-db.json"
    run "$linux_cli" db list --json --db "$database" >"$work/linux-db.json"
    expect_same_json "$work/wine-db.json" "$work/linux-db.json" "db list --json (with a GB18030 line)"
    if ! grep -q '"name": "符文"' "$work/wine-db.json"; then
        fail 1 "grep '\"name\": \"符文\"' wine-db.json" "the GB18030 line was not read as such"
    fi
    echo "  list --json and db list --json (with a GB18030 line) give the same values"

    # A stash with a second hard link is written in place, so the other name sees the change.
    local link="$work/存档 文件/另一个名字.qxs"
    run ln "$stash" "$link"
    run_wine "$wine_cli" clear "$stash_w" >/dev/null
    if ! cmp -s "$link" <(printf '\x4A\x4D\x00\x00'); then
        fail 1 "cmp $(quoted "$link") <empty stash>" "the hard link did not see the clear"
    fi
    run_wine "$wine_cli" undo "$stash_w" >/dev/null
    run "$linux_cli" list "$stash" >/dev/null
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
    show_command xvfb-run -a -s "-screen 0 1280x800x24" wine "$unpacked/qx7-stash-tool.exe" "$argument"
    echo "  (until its main window and the count message show, at most 60 s)"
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
        local lines
        mapfile -t lines < <(tail -n 30 "$log")
        fail 1 "xvfb-run … wine $(quoted "$unpacked/qx7-stash-tool.exe" "$argument")" \
            "the tool's window and count message did not show within 60 s; Wine and the tool said:" "${lines[@]}"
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
    step "Unpacking the zip into a folder named 下载 文件"
    run python3 -m zipfile -e "$zip_file" "$work/下载 文件"
    local unpacked
    unpacked=$(find "$work/下载 文件" -maxdepth 1 -mindepth 1 -type d)
    check_programs_under_wine "$unpacked" "$work"
    check_tool_under_wine "$unpacked" "$work"
    rm -rf "$work"
    if ((${#core_tests_failed[@]} > 0)); then
        current_step="Core tests under Wine"
        fail 1 "the core tests under Wine (above)" "failed: ${core_tests_failed[*]}"
    fi
    step "The Windows build runs under Wine"
}
