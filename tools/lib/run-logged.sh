# shellcheck shell=bash
# Sourced by the build scripts of tools/windows/ and tools/web/: `run CMD...` appends the
# command's output to the file $log and, when it fails, shows the command and
# what the log says of it and stops the script: tools/lib/setup.sh's
# run_logged and show_log_failure.
# shellcheck source=setup.sh
. "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
run() {
    local first
    log_made "$log"
    first=$(($(wc -l <"$log") + 1))
    run_logged "$log" "$@"
    [ "$logged_status" -eq 0 ] && return 0
    echo "$(basename "$0"): failed (status $logged_status): $*" >&2
    show_log_failure "$log" "$first" >&2
    exit 1
}
