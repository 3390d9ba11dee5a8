#!/usr/bin/env bash
# install-deps.sh: installs the Debian packages the build and tests need; quick when all are there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache pkg-config g++ mold
  qt6-base-dev libicu-dev libboost1.74-dev libssl-dev libsqlite3-dev zlib1g-dev libminizip-dev
  libxml2-dev libyaml-dev libical-dev libsparsehash-dev libplist-dev libmodpbase64-dev
  libgsf-1-dev libsecret-1-dev libsystemd-dev systemtap-sdt-dev libldap-dev libsasl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtbb-dev  # the dispatch benchmark's task_group baseline
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done
(( ${#missing[@]} == 0 )) && exit 0

echo "Installing: ${missing[*]}"
SUDO=
(( EUID != 0 )) && SUDO=sudo
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
