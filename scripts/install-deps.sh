#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when
# any of them is missing, and any further packages named as arguments (the
# benchmarks' tools). With --windows, also the cross-compiler and wine that
# `make windows` and `make test-windows` need (about 1.3 GB, so only then),
# with the icon's tools, an X server for the window's tests and the tools of
# the setup and the zip (make package-windows).
# With --tests, also the tools the tests use that Debian lacks (the SARIF
# validator, from npm, into .tools/ of the checkout), so that no test fetches
# anything while it runs.
# Non-interactive; uses sudo when not run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

extra=()
windows=()
tests=
for argument in "$@"; do
    if [[ "$argument" == --tests ]]; then
        tests=1
    elif [[ "$argument" == --windows ]]; then
        windows=(
            g++-mingw-w64-x86-64-posix # the cross-compiler, with std::thread and std::filesystem
            wine wine64                # runs the Windows tests
            googletest                 # GoogleTest's sources, built for Windows
            librsvg2-bin icoutils      # rsvg-convert and icotool, for the program's icon
            xvfb xauth                 # an X display for the Windows window's tests
            nsis zip osslsigncode      # the setup, the portable zip, signing
            openssl python3            # the setup's tests: a throwaway certificate, the driver
        )
    else
        extra+=("$argument")
    fi
done

packages=(
    "${extra[@]}"
    "${windows[@]}"
    build-essential cmake
    libicu-dev            # ICU's collator: a file manager's order of names
    qt6-base-dev          # Qt 6 Core and Widgets, Qt Test
    qt6-translations-l10n # Qt's own texts in Czech (the boxes' buttons)
    libgtest-dev          # GoogleTest
    nlohmann-json3-dev    # JSON for the language server (header-only; the cross-build's too)
    fonts-dejavu-core     # a font for the window, also on the offscreen platform
    clang libclang-rt-14-dev # clang and its libFuzzer, for the kernels' fuzz target
    git pre-commit        # the pre-commit hook's test
    librsvg2-bin help2man # the icons and kolbrant-scan's man page, made while building
    desktop-file-utils appstream lintian # the menu entry's, metainfo's and package's checks
    clang-format          # make format, and the formatting check
    xvfb xauth openbox    # the window's tests on an X server with a window manager,
    xdotool wmctrl x11-utils imagemagick # driven and looked at as a user would
    at-spi2-core dbus-daemon python3-pyatspi # the window read by a screen reader's client
    neovim emacs-nox elpa-eglot # editors as clients of the language server, in its tests
)

# npm installs the SARIF validator for its test; a Node.js of another origin
# may bring its own npm, which Debian's package would conflict with.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# Microsoft's SARIF validator, for the test SarifLogValidates. A failure is
# told here, and the test then says what is missing.
if [[ -n "$tests" ]]; then
    validator=$root/.tools/sarif-validator
    multitool=$validator/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
    if [[ ! -x "$multitool" ]]; then
        echo "Installing the SARIF validator (npm) into .tools/sarif-validator"
        if npm install --no-audit --no-fund --prefix "$validator" @microsoft/sarif-multitool@5.7.0 &&
            chmod u+x "$multitool"; then
            :
        else
            echo "install-deps.sh: the SARIF validator could not be installed; the test" \
                "SarifLogValidates will fail until it is (npm needs the registry)" >&2
        fi
    fi
fi
