# Sourced by the build scripts of tools/windows/ and tools/web/: `run CMD...` appends the
# command's output to the file $log and, when it fails, shows the command and
# the end of the log and stops the script.
run() {
    if ! "$@" >>"$log" 2>&1; then
        echo "$(basename "$0"): failed: $*; the end of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}
