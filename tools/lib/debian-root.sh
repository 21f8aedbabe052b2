# shellcheck shell=bash
# Minimal Debian roots for trials and cross builds; source it after setup.sh.
#
#   debian_base RELEASE      makes once (debootstrap, variant minbase, from the
#                            mirror the machine's apt uses) a minimal root of
#                            RELEASE for this machine's architecture, in
#                            ~/.cache/kelumo/debootstrap/, and sets
#                            $debian_base to its path
#   root_mount ROOT          mounts /proc, /sys, /dev and a fresh /tmp in ROOT
#   root_unmount             takes down, last first, what root_mount and
#                            root_bind mounted
#   root_bind HOST ROOT/DIR  binds a host folder into the root
#   root_run ROOT CMD...     runs CMD in ROOT as root with a clean environment
#                            (and the names in root_passed, when set)
# Needs root (debootstrap, chroot, mount) and the trial-root.txt list.

debian_base() {
    local release=$1 mirror arch cache lock
    mirror=$(apt_mirror)
    mirror=${mirror:-http://deb.debian.org/debian}
    arch=$(dpkg --print-architecture)
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/debootstrap"
    debian_base="$cache/$release-$arch-minbase"
    mkdir -p "$cache"
    # One machine makes each base once, even with trials running side by
    # side: the first holds the lock while it makes it, the others wait and
    # find it made.
    exec {lock}>"$cache/$release-$arch.lock"
    flock "$lock"
    if [ ! -f "$debian_base/.complete" ]; then
        stage "Making a minimal $release root from $mirror (once, into $debian_base)" \
            debian_base_make "$debian_base" "$release" "$arch" "$mirror"
    fi
    exec {lock}>&-
}

# The base is made beside its place and takes it only once it is whole.
debian_base_make() {
    local base=$1 release=$2 arch=$3 mirror=$4
    rm -rf "$base.new"
    debootstrap --variant=minbase --arch="$arch" "$release" "$base.new" "$mirror"
    touch "$base.new/.complete"
    rm -rf "$base"
    mv "$base.new" "$base"
}

root_mounted=()
root_mount() {
    local root=$1
    mount -t proc proc "$root/proc" && root_mounted+=("$root/proc")
    mount -t sysfs sysfs "$root/sys" && root_mounted+=("$root/sys")
    mount --rbind /dev "$root/dev" && root_mounted+=("$root/dev")
    mount --make-rslave "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp" && root_mounted+=("$root/tmp")
}
root_bind() {
    mkdir -p "$2"
    mount --bind "$1" "$2" && root_mounted+=("$2")
}
root_unmount() {
    local i
    for ((i = ${#root_mounted[@]} - 1; i >= 0; i--)); do
        umount --lazy "${root_mounted[i]}" 2>/dev/null || true
    done
    root_mounted=()
}

root_passed=()
root_run() {
    local root=$1 name environment
    shift
    # What a desktop session has; a minimal root sets no locale.
    environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
                 TERM="${TERM:-dumb}" LANG=C.UTF-8)
    for name in "${root_passed[@]}"; do
        if [ -n "${!name:-}" ]; then environment+=("$name=${!name}"); fi
    done
    chroot "$root" /usr/bin/env -i "${environment[@]}" "$@"
}
