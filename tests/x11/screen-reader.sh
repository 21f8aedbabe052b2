#!/usr/bin/env bash
# The drill as a pupil who cannot see the screen meets it: Debian's own
# screen reader, Orca, with speech-dispatcher, on the test's own display
# (x-session.sh) and on buses of its own, every file of theirs in the
# test's own folder. No sound device is needed: speech-dispatcher's output
# module writes each utterance to a file, as the server gives it to the
# voice after its symbol rules, in UTF-8 for each language Orca
# may name (Debian 13's names "c" in the C locale). Whatever else runs on the
# machine, the user's own Orca or another run of the tests, this Orca stands
# beside it and never touches it: its session bus, its accessibility bus,
# its speech server's socket, its home and runtime folders are the test's,
# and it is never started with --replace, which ends the other Orcas of the
# user. Orca will not start where it finds another of the user's running:
# the pgrep it asks (session-pgrep.sh) names those of this session only.
#
# usage: screen-reader.sh PROGRAM [EMULATOR...]
# KELUMO_SCREEN_READER_WALK names another walk than screen-reader.py (the browser's).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config/speech-dispatcher/modules" "$work/data" "$work/cache" "$work/state" "$work/orca" \
    "$work/bin"
mkdir -m 700 "$work/runtime"
mkdir "$work/runtime/speech-dispatcher"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
    XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
# The speech server the test starts, and no other; the accessibility bus the
# session bus starts, and no other.
export SPEECHD_ADDRESS=unix_socket:$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock
unset AT_SPI_BUS_ADDRESS SPEECHD_HOST SPEECHD_PORT SPEECHD_SOCKET DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
ln -s "$here/session-pgrep.sh" "$work/bin/pgrep"
# libao's driver that plays nothing, for speech-dispatcher's audio output
echo default_driver=null >"$HOME/.libao"
# The machine's own settings (its symbol rules, which make the texts the
# voice is given), but for the output module and the logs
grep -v -E '^[[:space:]]*(LogLevel|LogDir|AudioOutputMethod|AddModule|DefaultModule|Include)\b' \
    /etc/speech-dispatcher/speechd.conf >"$work/config/speech-dispatcher/speechd.conf"
cat >>"$work/config/speech-dispatcher/speechd.conf" <<EOF
LogLevel 5
LogDir "$work"
AudioOutputMethod "libao"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
EOF
cat >"$work/config/speech-dispatcher/modules/file.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $work/spoken.txt"
GenericDefaultCharset "utf-8"
# one line for each utterance, never cut into pieces (in the middle of a
# character, as the module cuts by bytes)
GenericMaxChunkLength 100000
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ar" "ar" "utf-8"
GenericLanguage "c" "en" "utf-8"
AddVoice "en" "MALE1" "en"
AddVoice "ar" "MALE1" "ar"
AddVoice "c" "MALE1" "en"
EOF
# The test's own session bus; the accessibility bus starts on it.
dbus-run-session -- /usr/bin/python3 "${KELUMO_SCREEN_READER_WALK:-$here/screen-reader.py}" "$work" "$@"
