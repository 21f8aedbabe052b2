# shellcheck shell=bash
# Set-up steps shared by dev.sh and the tools/ scripts; source it.
#
#   install_lists FILE...   installs from Debian the packages of those lists
#                           (tools/deps/*.txt) that are missing
#   stage "TITLE" CMD...    runs CMD with its output in the set-up log and
#                           prints one line: "TITLE ... done in N s"
#   run_logged LOG CMD...   runs CMD with its output appended to LOG; sets
#                           $logged_status, prints nothing
#   show_log_failure LOG N  what a failed step wrote from line N of LOG on
#   skipped "PART" WHY      says that a part of the tests did not run, and
#                           notes it for dev.sh's last line
#   made_here RELEASE       whether this system makes the release (windows,
#                           web, arm64); when not, prints why and fails
#   release_tests "PART" SWITCH RELEASE
#                           the gate of a test stage that makes a release:
#                           passes when the release is made here and SWITCH
#                           (KELUMO_SKIP_...) is not 1; otherwise says which
#                           (skipped) and fails
#   apt_source_files        the machine's apt source files, deb822 first
#   apt_mirror              the first Debian mirror they name
#   test_lists              the lists ./dev.sh test installs
#
# Everything the package manager and the build print goes to the set-up log,
# $KELUMO_SETUP_LOG (setup.log in the build folder unless set), which a stage
# makes, with its folder, when it is not there yet; on a failure the stage
# prints the log's last lines and where the log is, and exits.
# A staged or logged command fails as soon as any command in it fails, a
# command inside a function it calls included (it runs in a subshell of its
# own with errexit on); so that it can, call stage and run_logged as
# commands of their own, never inside `if`, `||` or `&&`, where bash turns
# errexit off for everything below. Works as root and, for a normal user,
# through sudo.

kelumo_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export KELUMO_SETUP_LOG="${KELUMO_SETUP_LOG:-${KELUMO_BUILD_DIR:-$kelumo_here/build}/setup.log}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Lists installed by scripts of their own, only when they are needed.
test_lists() {
    local list
    for list in "$kelumo_here"/tools/deps/*.txt; do
        case "$(basename "$list")" in
            windows.txt|web.txt|npm.txt|trial-root.txt) ;;
            *) echo "$list" ;;
        esac
    done
}

# The packages of some lists, one a line. The names are those of Debian 12
# and 13 alike (e.g. libclang-rt-dev, not a numbered one).
list_packages() {
    sed 's/#.*//' "$@" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u
}

# A log that is not there yet is made, with its folder.
log_made() {
    [ -e "$1" ] || { mkdir -p "$(dirname "$1")" && : >>"$1"; }
}

run_logged() {
    local log=$1 errexit=
    shift
    log_made "$log"
    case $- in *e*) errexit=yes ;; esac
    set +e
    ( set -e; "$@" ) >>"$log" 2>&1 </dev/null
    logged_status=$?
    if [ -n "$errexit" ]; then set -e; fi
}

show_log_failure() {
    local log=$1 first=$2
    # A build's first error rather than what ran on beside it.
    if tail -n "+$first" "$log" | grep -q '^FAILED: '; then
        tail -n "+$first" "$log" | sed -n '/^FAILED: /,$p' | head -n 60
    else
        tail -n "+$first" "$log" | tail -n 40
    fi
    echo "The whole log: $log"
}

stage() {
    local title=$1 start first
    shift
    start=$(date +%s)
    log_made "$KELUMO_SETUP_LOG"
    first=$(($(wc -l <"$KELUMO_SETUP_LOG") + 1))
    printf '%s ... ' "$title"
    printf '\n== %s (%s)\n' "$title" "$(date -u '+%F %T UTC')" >>"$KELUMO_SETUP_LOG"
    run_logged "$KELUMO_SETUP_LOG" "$@"
    if [ "$logged_status" -eq 0 ]; then
        echo "done in $(($(date +%s) - start)) s"
        return 0
    fi
    echo "failed after $(($(date +%s) - start)) s (status $logged_status):"
    show_log_failure "$KELUMO_SETUP_LOG" "$first"
    exit "$logged_status"
}

skipped() {
    echo "Skipped $1: $2"
    if [ -n "${KELUMO_SKIPPED_LIST:-}" ]; then echo "$1" >>"$KELUMO_SKIPPED_LIST"; fi
}

# The Windows and browser builds are made from the source of Debian 12's
# Qt 6.4, with its Qt tools; the arm64 one in a Debian 12 root of this
# machine's architecture, which takes arm64 packages beside amd64 ones.
made_here() (
    # shellcheck disable=SC1091
    . /etc/os-release
    system="${PRETTY_NAME:-an unknown system}"
    release=no
    [ "${ID:-}" = debian ] && [ "${VERSION_ID:-}" = 12 ] && release=yes
    case $1 in
        windows | web)
            # Before the set-up has installed it, Debian 12's own Qt is the one to come.
            qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
            [ "$release" = yes ] && [[ ${qt:-6.4} == 6.4.* ]] && exit 0
            echo "it is made on Debian 12 (from the source of its Qt 6.4), this is $system${qt:+ with Qt ${qt%%+*}}"
            ;;
        arm64)
            arch=$(dpkg --print-architecture 2>/dev/null || uname -m)
            [ "$release" = yes ] && [ "$arch" = amd64 ] && exit 0
            echo "it is made on amd64 Debian 12, this is $system on $arch"
            ;;
        *) echo "no such release: $1"; exit 2 ;;
    esac
    exit 1
)

release_tests() {
    local part=$1 switch=$2 release=$3 why
    if [ "${!switch:-0}" = 1 ]; then
        skipped "$part" "$switch=1"
        return 1
    fi
    if ! why=$(made_here "$release"); then
        skipped "$part" "$why"
        return 1
    fi
}

apt_source_files() {
    local file
    for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        if [ -e "$file" ]; then echo "$file"; fi
    done
}

# The first Debian mirror of the machine's apt sources, deb822 or one-line,
# that is not the security archive.
apt_mirror() {
    local files=()
    mapfile -t files < <(apt_source_files)
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        FNR == 1 { uris = ""; suites = "" }
        /^[ \t]*#/ { next }
        FILENAME ~ /\.sources$/ {
            if ($0 ~ /^[ \t]*$/) { uris = ""; suites = ""; next }
            if (tolower($1) == "uris:") uris = $2
            if (tolower($1) == "suites:") suites = $2
            if (uris != "" && suites != "" && suites !~ /security/) { print uris; exit }
            next
        }
        $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) while ($i !~ /\]$/) i++
            if ($i ~ /^\[/ || $i ~ /\]$/) i++
            if ($(i + 1) !~ /security/) { print $i; exit }
        }' "${files[@]}"
}

apt_quietly() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

install_lists() {
    local package missing=() names list count size
    for package in $(list_packages "$@"); do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    names=$(for list in "$@"; do basename "$list" .txt; done | paste -sd, - | sed 's/,/, /g')
    # Asks for the password before the quiet part starts.
    if [ "$(id -u)" -ne 0 ]; then sudo -v; fi

    stage "Reading Debian's package lists" apt_quietly update
    # What the installation brings in: every package and the download.
    count=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>>"$KELUMO_SETUP_LOG" | grep -c '^Inst ' || true)
    size=$(apt-get -qq --print-uris install --no-install-recommends "${missing[@]}" 2>>"$KELUMO_SETUP_LOG" \
        | awk '{ total += $3 } END { printf "%.0f", total / 1000000 }')
    stage "Installing ${#missing[@]} package$([ ${#missing[@]} -eq 1 ] || echo s) for $names ($count with what they need, $size MB to download)" \
        apt_quietly install -y -q --no-install-recommends "${missing[@]}"
}
