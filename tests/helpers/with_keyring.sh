#!/bin/sh
# Runs a command inside a fresh D-Bus session with an unlocked GNOME Keyring
# whose files live in a throwaway home folder.
HOME="$(mktemp -d)"
export HOME
eval "$(printf 'test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
"$@"
status=$?
rm -rf "$HOME"
exit $status
