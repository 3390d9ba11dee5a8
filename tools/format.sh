#!/usr/bin/env bash
# format.sh: formats the tracked C++ sources (*.h, *.cpp) in place with the root .clang-format.
#   tools/format.sh [files...]    (default: every tracked *.h and *.cpp)
# CLANG_FORMAT names the binary (default: clang-format-14 when present, else clang-format).
set -euo pipefail
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done
cd "$(git rev-parse --show-toplevel)"

clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [[ -z $clang_format ]]; then
  echo "format: clang-format not found (apt-get install clang-format)" >&2
  exit 2
fi
version=$("$clang_format" --version)
if [[ $version != *" 14."* ]]; then
  echo "format: warning: the style is tuned for clang-format 14; this is: $version" >&2
fi

if ((${#files[@]})); then
  printf '%s\0' "${files[@]}"
else
  git ls-files -z -- '*.h' '*.cpp'
fi | xargs -0 -r -n 40 -P "$(nproc)" "$clang_format" -i
