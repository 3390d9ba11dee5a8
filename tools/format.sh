#!/usr/bin/env bash
# format.sh: formats the tracked C++ sources (*.h, *.cpp) in place with the root .clang-format,
# or with --check only lists each file clang-format would change and exits 1 if there is any.
#   tools/format.sh [--check] [files...]    (default: every tracked *.h and *.cpp)
# CLANG_FORMAT names the binary (default: clang-format-14 when present, else clang-format).
set -euo pipefail
check=false
if [[ ${1:-} == --check ]]; then check=true; shift; fi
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

list_files() {
  if ((${#files[@]})); then
    printf '%s\0' "${files[@]}"
  else
    git ls-files -z -- '*.h' '*.cpp'
  fi
}

if ! $check; then
  list_files | xargs -0 -r -n 40 -P "$(nproc)" "$clang_format" -i
  exit 0
fi

# clang-format --dry-run --Werror reports "file:line:col: error: ..." where it would change a
# file. Each batch collects its file names before writing them, in one short write, so parallel
# batches cannot interleave within a line.
offenders=$(list_files | xargs -0 -r -n 20 -P "$(nproc)" sh -c '
  "$0" --dry-run --Werror --ferror-limit=1 "$@" 2>&1 >/dev/null |
    sed -n -E "s/^(.+):[0-9]+:[0-9]+: (error|warning): .*/\1/p" | sort -u' "$clang_format" |
  sort -u || true)

if [[ -n $offenders ]]; then
  echo "$offenders"
  echo "format: $(wc -l <<<"$offenders") file(s) not formatted; run tools/format.sh" >&2
  exit 1
fi
echo "format: all files formatted"
