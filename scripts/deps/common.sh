# Sourced by the per-target dependency builders (scripts/deps/web.sh,
# scripts/deps/windows.sh): third-party libraries come from Debian's own source
# packages, fetched once into a cache kept between builds.
#
#   om_deps_cache            prints the cache root (OM_DEPS_CACHE, default ~/.cache/om-deps)
#   om_debian_source PKG     unpacks Debian's source package PKG once and prints its folder
#   om_stamp_fresh STAMP KEY true when STAMP holds KEY (a build already made with the same inputs)
#   om_stamp_write STAMP KEY records KEY in STAMP

om_deps_cache() {
  local root="${OM_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/om-deps}"
  mkdir -p "$root"
  echo "$root"
}

# The machine's own Debian mirror and suite, read from its deb822 or one-line sources.
_om_debian_origin() {
  local uri="" suite=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
    suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    read -r uri suite < <(awk '$1 == "deb" {print $2, $3; exit}' /etc/apt/sources.list)
  fi
  echo "${uri:-http://deb.debian.org/debian} ${suite:-bookworm}"
}

om_debian_source() {
  local pkg="$1" root src lists list uri suite dir
  root=$(om_deps_cache)
  src="$root/src/$pkg"
  dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1)
  if [ -n "$dir" ]; then echo "$dir"; return 0; fi
  command -v dpkg-source >/dev/null || { echo "om_debian_source: dpkg-dev is needed" >&2; return 1; }
  read -r uri suite < <(_om_debian_origin)
  lists="$root/apt-lists"
  mkdir -p "$lists/partial" "$src"
  list="$root/deb-src.list"
  echo "deb-src $uri $suite main" > "$list"
  local opts=(-o "Dir::Etc::SourceList=$list" -o Dir::Etc::SourceParts=/nonexistent
              -o "Dir::State::Lists=$lists" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq >&2 || return 1
  (cd "$src" && apt-get "${opts[@]}" source -qq "$pkg" >&2) || return 1
  find "$src" -mindepth 1 -maxdepth 1 -type d | head -n1
}

om_stamp_fresh() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
om_stamp_write() { echo "$2" > "$1"; }
