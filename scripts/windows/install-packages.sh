# Installs what the Windows build needs and is missing, and makes Debian's source packages
# reachable (a deb-src entry beside each configured deb one). Sourced by build-windows.

windows_packages=(
    g++-mingw-w64-x86-64-posix   # the cross-compilers
    wine64                       # runs the Windows programs for the check
    xvfb xauth                   # a display for the tool under Wine
    dpkg-dev                     # apt-get source unpacks with dpkg-source
    python3                      # packs the zip (UTF-8 names) and compares JSON in the check
    x11-apps x11-utils imagemagick   # the window list and the screenshot of the tool under Wine
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_windows_packages() {
    step "Packages: what the Linux build needs, then the Windows build's"
    run "$repo_root/scripts/setup"
    local missing=() package
    for package in "${windows_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} > 0)); then
        step "Installing: ${missing[*]}"
        run as_root apt-get update
        run as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
    fi
}

# A deb822 deb-src twin of every deb822 source file that has only binary packages.
enable_source_packages() {
    local sources=/etc/apt/sources.list.d
    if grep -qs '^Types:.*deb-src' "$sources"/*.sources; then return; fi
    local file twin added=0
    for file in "$sources"/*.sources; do
        grep -q 'debian' "$file" || continue
        twin="$sources/qx7-src-$(basename "$file")"
        sed 's/^Types:.*$/Types: deb-src/' "$file" | as_root tee "$twin" >/dev/null
        added=1
    done
    if ((added)); then
        step "Added deb-src entries; updating the package lists"
        run as_root apt-get update
    fi
}
