#!/usr/bin/env bash
# The web tests alone: tools/test.sh with the label web (it installs what is
# missing, builds the page in build/web and runs every tests/web/*_test.mjs
# through ctest).
#   GLIM_WEB_CHECKS=regex   web_test.mjs runs only the checks whose names match
set -euo pipefail
exec bash "$(dirname "$0")/../../tools/test.sh" -L '^web$' "$@"
