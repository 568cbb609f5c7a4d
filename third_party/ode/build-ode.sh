#!/usr/bin/env bash
# Builds our patched ODE 0.16.2 (single precision, dynamics only, no collision
# module) from Debian's source package into a static, position-independent
# archive in the cache folder: $VORN_CACHE (default ~/.cache/vorn)/ode-<key>/
# with include/ode/*.h and lib/libode.a. The key hashes this script, the patch,
# the source list and the configuration headers, so the archive is built once
# per change of any of them. Safe to run again; an interrupted run leaves no
# half-built folder behind.
# Progress goes to stderr; the last line of stdout is the engine's folder,
# which is also written to $VORN_CACHE/ode-root.
set -euo pipefail

readonly ode_version="0.16.2"
# The upstream release our patch is made for.
readonly orig_tarball="ode_${ode_version}.orig.tar.gz"
readonly orig_sha256="b26aebdcb015e2d89720ef48e0cb2e8a3ca77915f89d853893e7cc861f810f22"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${VORN_CACHE:-$HOME/.cache/vorn}"

log() { echo "build-ode: $*" >&2; }
fail() { echo "build-ode: ERROR> $*" >&2; exit 1; }

key="$(cd "$here" && sha256sum build-ode.sh ode.patch sources.txt config.h precision.h | sha256sum | cut -c1-16)"
root="$cache/ode-$key"

is_complete() { [ -f "$1/lib/libode.a" ] && [ -f "$1/include/ode/ode.h" ] && [ -f "$1/include/ode/precision.h" ]; }

publish_root() {
  local tmp_file
  tmp_file="$(mktemp "$cache/.ode-root.XXXXXX")"
  chmod 644 "$tmp_file"
  echo "$root" > "$tmp_file"
  mv -f "$tmp_file" "$cache/ode-root"
  echo "$root"
}

mkdir -p "$cache"
if is_complete "$root"; then
  publish_root
  exit 0
fi

# Prints "URI SUITE SIGNED-BY" of the first deb entry of a deb822 sources file
# that names a main Debian suite (not -updates, -security, ...) with the main
# component. SIGNED-BY is empty unless it names keyring files.
archive_from_deb822() {
  awk '
    function flush(    n, i, s) {
      if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && enabled != "no" && uri != "") {
        n = split(suites, s, " ")
        for (i = 1; i <= n; i++) if (s[i] !~ /[-\/]/) { print uri, s[i], signed; found = 1; exit }
      }
      types = suites = comps = signed = enabled = uri = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { next }
    {
      colon = index($0, ":")
      field = tolower(substr($0, 1, colon - 1))
      value = substr($0, colon + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", value)
      if (field == "types") types = value
      else if (field == "uris") { split(value, u, " "); uri = u[1] }
      else if (field == "suites") suites = value
      else if (field == "components") comps = value
      else if (field == "signed-by") signed = (value ~ /^\//) ? value : ""
      else if (field == "enabled") enabled = tolower(value)
    }
    END { if (!found) flush() }
  ' "$1"
}

# The same for a one-line sources.list ("deb [options] URI SUITE COMPONENTS").
archive_from_one_line() {
  awk '
    /^[ \t]*(#|$)/ { next }
    $1 == "deb" {
      i = 2; signed = ""
      if ($2 ~ /^\[/) {
        for (; i <= NF; i++) {
          opt = $i; gsub(/[][]/, "", opt)
          if (opt ~ /^signed-by=/) signed = substr(opt, 11)
          if ($i ~ /\]$/) { i++; break }
        }
      }
      uri = $i; suite = $(i + 1); main = 0
      for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
      if (main && suite !~ /[-\/]/) { print uri, suite, signed; exit }
    }
  ' "$1"
}

machine_archive() {
  local found=""
  if [ -r /etc/apt/sources.list.d/debian.sources ]; then
    found="$(archive_from_deb822 /etc/apt/sources.list.d/debian.sources)"
  fi
  if [ -z "$found" ] && [ -r /etc/apt/sources.list ]; then
    found="$(archive_from_one_line /etc/apt/sources.list)"
  fi
  if [ -z "$found" ]; then
    found="http://deb.debian.org/debian bookworm"
    if [ -f /usr/share/keyrings/debian-archive-keyring.gpg ]; then
      found="$found /usr/share/keyrings/debian-archive-keyring.gpg"
    fi
  fi
  echo "$found"
}

work="$(mktemp -d "$cache/.ode-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
# apt fetches as its unprivileged user when run as root: let it reach our folders.
chmod 755 "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/download" "$work/src" "$work/stage/lib" "$work/stage/include/ode"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown -R _apt "$work/apt/lists" "$work/download"
fi

read -r archive_uri archive_suite archive_keyring <<< "$(machine_archive)"
log "fetching ode ${ode_version} sources from $archive_uri $archive_suite"
{
  echo "Types: deb-src"
  echo "URIs: $archive_uri"
  echo "Suites: $archive_suite"
  echo "Components: main"
  if [ -n "$archive_keyring" ]; then echo "Signed-By: $archive_keyring"; fi
} > "$work/apt/ode.sources"

apt_options=(
  -o "Dir::Etc::SourceList=$work/apt/ode.sources"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
)
apt-get "${apt_options[@]}" -q update >&2 || fail "apt-get update of the ode source list failed"

package_version=""
while read -r candidate; do
  upstream="${candidate#*:}"
  upstream="${upstream%-*}"
  if [ "$upstream" = "$ode_version" ]; then package_version="$candidate"; break; fi
done < <(apt-cache "${apt_options[@]}" showsrc --only-source ode 2>/dev/null | awk '/^Version:/ { print $2 }')
if [ -z "$package_version" ]; then
  fail "$archive_uri $archive_suite has no ode ${ode_version} source package"
fi

(cd "$work/download" && apt-get "${apt_options[@]}" -q source --download-only "ode=$package_version" >&2) ||
  fail "apt-get source ode=$package_version failed"
tarball="$work/download/$orig_tarball"
[ -f "$tarball" ] || fail "the source package has no $orig_tarball"
echo "$orig_sha256  $tarball" | sha256sum --quiet -c - >&2 ||
  fail "$orig_tarball is not the ODE ${ode_version} release our patch is made for"

tar -xzf "$tarball" -C "$work/src"
src="$work/src/ode-${ode_version}"
[ -d "$src" ] || fail "$orig_tarball has no ode-${ode_version} folder"
patch -d "$src" -p1 --batch --fuzz=0 --no-backup-if-mismatch < "$here/ode.patch" >&2 || fail "ode.patch does not apply"
cp "$here/config.h" "$src/ode/src/config.h"
cp "$here/precision.h" "$src/include/ode/precision.h"

sources="$(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$here/sources.txt" | tr '\n' ' ')"
cat > "$work/Makefile" <<'EOF'
CXX := g++
CPPFLAGS := -DODE_LIB -D_OU_NAMESPACE=odeou -D_OU_FEATURE_SET=_OU_FEATURE_SET_BASICS \
  -D_OU_TARGET_OS=_OU_TARGET_OS_GENUNIX \
  -I$(SRC)/include -I$(SRC)/ode/src -I$(SRC)/ode/src/joints -I$(SRC)/ou/include
# Deterministic code only: no fast-math, no fused multiply-adds, nothing tuned to the build machine. The
# archive carries GCC's link-time code beside the machine code (fat objects), so a library linked with
# link-time optimisation optimises the engine with its own code while any other link uses the machine
# code. Nothing replaces the engine's functions at load time, so calls inside it may be bound and inlined.
CXXFLAGS := -O3 -fPIC -ffp-contract=off -fno-semantic-interposition -flto -ffat-lto-objects
OBJECTS := $(patsubst %.cpp,obj/%.o,$(SOURCES))

lib/libode.a: $(OBJECTS)
	@mkdir -p $(dir $@)
	rm -f $@
	gcc-ar rcs $@ $^

obj/%.o: $(SRC)/%.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(CPPFLAGS) $(CXXFLAGS) -c $< -o $@
EOF
log "compiling $(wc -w <<< "$sources") sources"
make -C "$work" -s -j"$(nproc)" SRC="src/ode-${ode_version}" SOURCES="$sources" lib/libode.a >&2 ||
  fail "compiling ODE failed"

mv "$work/lib/libode.a" "$work/stage/lib/libode.a"
for header in "$src"/include/ode/*.h; do
  cp "$header" "$work/stage/include/ode/"
done

if [ -e "$root" ] && ! is_complete "$root"; then rm -rf "$root"; fi
if ! mv -T "$work/stage" "$root" 2>/dev/null; then
  # another run finished first
  is_complete "$root" || fail "could not install into $root"
fi
log "installed into $root"
publish_root
