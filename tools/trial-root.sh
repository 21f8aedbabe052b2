#!/usr/bin/env bash
# Tries Kelumo as a new user would: in a fresh minimal Debian root of the
# given release, from a clean clone of this repository's HEAD, it runs the
# README's test command (or the command given after --) as root.
#
# usage: tools/trial-root.sh bookworm|trixie [-o OUT_DIR] [-- COMMAND...]
#   -o OUT_DIR   a host folder bind-mounted at /out inside the root, to get
#                files out (default: build-trial/out-RELEASE in the repository)
#   The command runs in /src/kelumo inside the root. KELUMO_FUZZ_SECONDS and
#   the KELUMO_SKIP_* switches are passed on to it when they are set.
#
# The minimal root (debootstrap, variant minbase) comes from the mirror the
# machine's apt uses and is made once per release and architecture, in
# ~/.cache/kelumo/debootstrap/; each trial works on a copy of it, which is
# removed afterwards, and keeps the packages apt downloads there for the next
# one. Needs root (debootstrap, chroot, mount).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=lib/setup.sh
source "$here/tools/lib/setup.sh"
# shellcheck source=lib/debian-root.sh
source "$here/tools/lib/debian-root.sh"

release=${1:-}
case "$release" in
    bookworm|trixie) shift ;;
    *) echo "usage: $0 bookworm|trixie [-o OUT_DIR] [-- COMMAND...]" >&2; exit 2 ;;
esac
out="$here/build-trial/out-$release"
if [ "${1:-}" = -o ]; then out=$(realpath -m "$2"); shift 2; fi
if [ "${1:-}" = -- ]; then shift; fi
command=("$@")
[ ${#command[@]} -gt 0 ] || command=(./dev.sh test)

[ "$(id -u)" -eq 0 ] || { echo "$0 needs root (debootstrap, chroot, mount)" >&2; exit 1; }
install_lists "$here/tools/deps/trial-root.txt"

mkdir -p "$here/build-trial"
export KELUMO_SETUP_LOG="$here/build-trial/$release-setup.log"
: >"$KELUMO_SETUP_LOG"
debian_base "$release"
base=$debian_base

root=$(mktemp -d "$here/build-trial/$release-root.XXXXXX")
mounted=()
inside=
# Whatever still runs with its root in the trial's root (a build, a test's
# X server), asked to end and then made to.
# shellcheck disable=SC2317 # the EXIT trap's cleanup runs it, which ShellCheck 0.9 misses before a last exit
end_what_runs_inside() {
    local signal process pids
    for signal in TERM KILL; do
        pids=()
        for process in /proc/[0-9]*; do
            [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && pids+=("${process#/proc/}")
        done
        [ ${#pids[@]} -gt 0 ] || return 0
        kill "-$signal" "${pids[@]}" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "${pids[@]}" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}
# Runs once, on the way out, however the script ends.
# shellcheck disable=SC2317 # run by the EXIT trap, which ShellCheck 0.9 misses before a last exit
cleanup() {
    local status=$? i
    trap - EXIT INT TERM HUP
    if [ -n "$inside" ]; then kill "$inside" 2>/dev/null || true; fi
    end_what_runs_inside
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount --lazy "${mounted[i]}" 2>/dev/null || true
    done
    # Never remove anything a mount still shows through.
    if ! grep -qF " $root/" /proc/self/mounts; then rm -rf "$root"; fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
mount_in() { mount "$@"; mounted+=("${*: -1}"); }

stage "Copying the $release base" cp -a "$base/." "$root/"
rm -f "$root/.complete"
cp /etc/resolv.conf "$root/etc/resolv.conf"
head=$(git -C "$here" rev-parse HEAD)
# shellcheck disable=SC2016 # expanded by the inner sh, from its arguments
stage "Cloning $(git -C "$here" rev-parse --short HEAD) into the root" \
    sh -c 'git clone --quiet --no-checkout "$1" "$2" && git -C "$2" checkout --quiet --detach "$3"' \
    sh "$here" "$root/src/kelumo" "$head"

mkdir -p "$out" "$root/out"
mount_in -t proc proc "$root/proc"
mount_in -t sysfs sysfs "$root/sys"
mount_in --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount_in -t tmpfs tmpfs "$root/tmp"
mount_in --bind "$out" "$root/out"
# The packages apt downloads are kept for the next trial of the release;
# each trial installs them afresh.
archives="$(dirname "$base")/$(basename "$base" -minbase)-archives"
mkdir -p "$archives/partial"
mount_in --bind "$archives" "$root/var/cache/apt/archives"

# What a desktop session has; a minimal root sets no locale.
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM="${TERM:-dumb}" LANG=C.UTF-8)
# The certificate authorities this machine trusts of its own (a school's or
# a company's proxy that looks into TLS, as the npm registry is reached
# through): the root trusts them too, for Node's npm and once its
# ca-certificates is installed, as the root's apt reaches its mirror as the
# machine does.
local_cas=(/usr/local/share/ca-certificates/*.crt)
if [ -e "${local_cas[0]}" ]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp "${local_cas[@]}" "$root/usr/local/share/ca-certificates/"
    cat "${local_cas[@]}" >"$root/usr/local/share/ca-certificates.pem"
    environment+=(NODE_EXTRA_CA_CERTS=/usr/local/share/ca-certificates.pem)
fi
for name in KELUMO_FUZZ_SECONDS KELUMO_SKIP_WINDOWS KELUMO_SKIP_WEB KELUMO_SKIP_ARM64 KELUMO_SKIP_HARDENING; do
    if [ -n "${!name:-}" ]; then environment+=("$name=${!name}"); fi
done
echo "== $release: ${command[*]} (files in /out appear in $out)"
status=0
# In the background, so that a signal to this script is taken at once.
chroot "$root" /usr/bin/env -i "${environment[@]}" sh -c 'cd /src/kelumo && exec "$@"' sh "${command[@]}" &
inside=$!
wait "$inside" || status=$?
inside=
echo "== $release: ${command[*]} ended with status $status"
exit "$status"
