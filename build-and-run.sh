#!/usr/bin/env bash
# Builds Korvane and starts it. Installs what is missing; safe to run again.
source "$(dirname "$0")/scripts/common.sh"
need_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
build "$BUILD" -- korvane korvane-board
exec "$BUILD/app/korvane" "$@"
