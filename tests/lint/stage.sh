#!/usr/bin/env bash
# The linters, over every file of the tree that git has (tracked, or new and
# not ignored), each file found by its name or its #! line: ShellCheck on
# the shell scripts (.shellcheckrc), flake8 on the Python files (.flake8)
# and ESLint on the JavaScript files and the scripts of the web page
# (eslint.config.js), ESLint from npm (tools/lint/eslint.sh, cached). An
# executable file that none of them reads fails too. One line; on any
# finding, what the linters said. ./dev.sh test runs it first, before the
# build.
#
# usage: tests/lint/stage.sh [NORMAL_BUILD_DIR]   (the argument is not used)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=../../tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

if ! git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    skipped "the linters" "$here is not a git clone, whose files they read"
    exit 0
fi

# The #! lines of shell, Python and Node scripts: /bin/sh, /usr/bin/env bash...
shell_line='^#!.*[/ ](ba|da)?sh( |$)'
python_line='^#!.*[/ ]python[0-9.]*( |$)'
node_line='^#!.*[/ ]node( |$)'
listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
git -C "$here" ls-files -z --cached --others --exclude-standard --deduplicate >"$listed"
shell=() python=() javascript=() pages=() unread=()
while IFS= read -r -d '' file; do
    # A file deleted but not yet staged is still listed.
    [[ -f $here/$file && ! -L $here/$file ]] || continue
    case $file in
        *.sh | *.bash) shell+=("$file"); continue ;;
        *.py) python+=("$file"); continue ;;
        *.js | *.mjs | *.cjs) javascript+=("$file"); continue ;;
        *.html) pages+=("$file"); continue ;;
    esac
    first=
    IFS= read -r first <"$here/$file" || true
    if [[ $first =~ $shell_line ]]; then
        shell+=("$file")
    elif [[ $first =~ $python_line ]]; then
        python+=("$file")
    elif [[ $first =~ $node_line ]]; then
        javascript+=("$file")
    elif [ -x "$here/$file" ]; then
        unread+=("$file")
    fi
done <"$listed"

command -v npm >/dev/null || install_lists "$here/tools/deps/npm.txt"
if ! bash "$here/tools/lint/eslint.sh" --cached; then
    stage "Linters: ESLint from npm (once per tools/lint/package-lock.json)" bash "$here/tools/lint/eslint.sh"
fi
eslint=$(bash "$here/tools/lint/eslint.sh")

# Every linter runs, whatever the one before found.
lint() {
    local status=0 file
    cd "$here"
    for file in "${unread[@]}"; do
        echo "$file: an executable that no linter reads: a shell, Python or Node #! line, or .sh, .py or .js"
        status=1
    done
    # With no file named, each would read the whole folder.
    if [ ${#shell[@]} -gt 0 ]; then
        # A few scripts to a ShellCheck, on every core: a few seconds, not ten.
        printf '%s\0' "${shell[@]}" | xargs -0 -n 4 -P "$(nproc 2>/dev/null || echo 2)" shellcheck --format=gcc -- \
            || status=1
    fi
    if [ ${#python[@]} -gt 0 ]; then
        flake8 --config=.flake8 -- "${python[@]}" || status=1
    fi
    if [ $((${#javascript[@]} + ${#pages[@]})) -gt 0 ]; then
        NODE_PATH="$eslint/node_modules" /usr/bin/node "$eslint/node_modules/eslint/bin/eslint.js" \
            --config eslint.config.js --max-warnings 0 -- "${javascript[@]}" "${pages[@]}" || status=1
    fi
    return "$status"
}
stage "Linters: ShellCheck on ${#shell[@]} shell scripts, flake8 on ${#python[@]} Python files, ESLint on ${#javascript[@]} JavaScript files and ${#pages[@]} page$([ ${#pages[@]} -eq 1 ] || echo s)" lint
