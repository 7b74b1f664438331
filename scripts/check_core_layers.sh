#!/bin/sh
# The former name of the layer check, which now covers the whole tree (scripts/check_layers.sh).
exec "$(dirname "$0")/check_layers.sh" "$@"
