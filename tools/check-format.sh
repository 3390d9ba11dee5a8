#!/usr/bin/env bash
# check-format.sh: lists the tracked C++ sources that are not formatted as the root
# .clang-format says and exits 1 if there is any (tools/format.sh --check).
exec "$(dirname "$0")/format.sh" --check "$@"
