# The part that scripts/linux/build_deps and scripts/windows/build_deps share (they source it):
# messages, the cache of built libraries, fetching Debian's source packages, and curl as both
# builds configure it.
#
# Each library is built into a part of the cache of its own, keyed by the version of its source
# package, its recipe (the function that builds it and every function that one calls, as bash
# prints them), the builder's toolchain and the keys of the parts it builds against. A change
# of one recipe rebuilds that library and what builds against it, a new compiler rebuilds all.
# The parts are then copied into one prefix keyed by all the part keys: the prefix the build
# uses. Two runs of the same key wait for each other; the second finds the work done.
#
# The builder sets `cache` (the cache folder), `sources` (the source packages it builds),
# `toolchain` (text naming what every library's build depends on) and `jobs`, calls
# `deps_source_versions`, then `deps_part NAME RECIPE [DEPENDENCY...]` for every library in
# build order, and ends with `deps_prefix`, which prints the prefix.

# Messages go to the caller's standard error even while a step's output goes to a log.
exec 4>&2
say() { echo "build_deps: $*" >&4; }

declare -A source_version=() part_dir=()
part_keys=""

# The .dsc name (package and version) of each source package that apt would fetch now.
deps_source_versions() {
  local dsc
  for dsc in $(apt-get source --print-uris -qq "${sources[@]}" 2>/dev/null | awk '{print $2}' |
    grep '\.dsc$'); do
    source_version[${dsc%%_*}]=$dsc
  done
  if [[ ${#source_version[@]} -ne ${#sources[@]} ]]; then
    say "apt knows no source packages for ${sources[*]}; run scripts/setup (it enables deb-src)"
    exit 1
  fi
}

# The text of the named functions and of every function they call, each once.
recipe_text() {
  local -A seen=()
  local queue=("$@") name body other
  while ((${#queue[@]})); do
    name=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$name]:-} ]] && continue
    seen[$name]=1
    body=$(declare -f "$name")
    echo "$body"
    for other in $(compgen -A function); do
      [[ $body =~ (^|[^[:alnum:]_])$other([^[:alnum:]_]|$) ]] && queue+=("$other")
    done
  done
}

# `apt-get source PKG` into the current (empty) folder, then into its source tree; when the
# newest version cannot be fetched (a mirror without the security archive's sources), the
# release's.
fetch() {
  local package=$1 release
  if ! apt-get source -qq "$package"; then
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    say "$package: newest source not reachable, building $release's version"
    rm -rf -- ./*
    apt-get source -qq "$package/$release"
  fi
  cd "$(find . -mindepth 1 -maxdepth 1 -type d)"
}

# Runs the rest of the command with the lock FILE held (one builder per key).
with_lock() {
  local file=$1
  shift
  (
    flock 9
    "$@"
  ) 9>"$file"
}

# deps_part NAME RECIPE [DEPENDENCY...]: the part holding library NAME, built by RECIPE (in
# NAME's unpacked source when NAME is one of `sources`, else in an empty folder, NAME then
# being the Debian package the recipe uses) with `prefix` set to the part and the parts of the
# dependencies on PKG_CONFIG_PATH and CMAKE_PREFIX_PATH.
deps_part() {
  local name=$1 recipe=$2 version key dependency
  shift 2
  version=${source_version[$name]:-$(dpkg-query -W "$name")}
  key=$({ echo "$version"
    echo "$toolchain"
    recipe_text "$recipe"
    for dependency in "$@"; do echo "${part_dir[$dependency]}"; done
  } | sha256sum | cut -c1-16)
  part_dir[$name]="$cache/parts/$name-$key"
  part_keys+="$name-$key"$'\n'
  if [[ ! -f ${part_dir[$name]}/.complete ]]; then
    mkdir -p "$cache/parts"
    with_lock "${part_dir[$name]}.lock" build_part "$name" "$recipe" "$@"
  fi
}

build_part() {
  local name=$1 recipe=$2 started=$SECONDS dependency
  shift 2
  [[ -f ${part_dir[$name]}/.complete ]] && return
  local prefix=${part_dir[$name]} work="${part_dir[$name]}.work" log="${part_dir[$name]}.log"
  for dependency in "$@"; do
    export PKG_CONFIG_PATH="${part_dir[$dependency]}/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
    export CMAKE_PREFIX_PATH="${part_dir[$dependency]}${CMAKE_PREFIX_PATH:+:$CMAKE_PREFIX_PATH}"
  done
  say "$name (log: $log)"
  rm -rf "$prefix" "$work" "$log"
  mkdir -p "$prefix"/{lib/pkgconfig,include,share/quenlark-deps} "$work"
  trap 'say "$name failed; the last lines of $log:"; tail -n 30 "$log" >&4; exit 1' ERR
  (
    cd "$work"
    if [[ -n ${source_version[$name]:-} ]]; then fetch "$name"; fi
    "$recipe"
  ) >>"$log" 2>&1
  trap - ERR
  rm -rf "$work"
  mv "$log" "$prefix/share/quenlark-deps/$name.log"
  touch "$prefix/.complete"
  say "$name built in $((SECONDS - started)) s"
}

# Prints the prefix holding every part, assembling it first when needed.
deps_prefix() {
  local prefix
  prefix="$cache/$(sha256sum <<<"$part_keys$(declare -f assemble)" | cut -c1-16)"
  if [[ ! -f $prefix/.complete ]]; then
    with_lock "$prefix.lock" assemble "$prefix"
  fi
  echo "$prefix"
}

# Copies the parts into the prefix and points the files that name a part's folder (pkg-config
# and CMake files) at the prefix; leaves out programs, manuals and libtool's archives.
assemble() {
  local prefix=$1 dir
  [[ -f $prefix/.complete ]] && return
  rm -rf "$prefix"
  mkdir -p "$prefix"
  for dir in "${part_dir[@]}"; do
    cp -a "$dir/." "$prefix/"
  done
  rm -rf "$prefix/.complete" "$prefix/bin" "$prefix/share/man" "$prefix/share/doc" \
    "$prefix"/lib/*.la
  grep -rlIF "$cache/parts/" "$prefix" | while read -r file; do
    sed -i -E "s|$cache/parts/[^/\"' ]+-[0-9a-f]{16}|$prefix|g" "$file"
  done
  touch "$prefix/.complete"
}

# curl for the download: HTTP and HTTPS only, through proxies; nothing else the download does
# not use: no other protocol, no compression or HTTP/2 (it asks for neither), no IDN, PSL,
# cookies, netrc, HSTS or alt-svc, no NTLM, GSSAPI or SSPI, and no CA file, path or system
# store (the roots are handed over in memory). The TLS library, host and prefix are the
# caller's arguments.
build_curl() {
  ./configure --disable-shared --enable-static "$@" \
    --without-ca-bundle --without-ca-path --without-ca-fallback \
    --enable-http --enable-proxy --enable-ipv6 --enable-threaded-resolver \
    --disable-dict --disable-file --disable-ftp --disable-gopher --disable-imap --disable-ldap \
    --disable-ldaps --disable-mqtt --disable-pop3 --disable-rtsp --disable-smb --disable-smtp \
    --disable-telnet --disable-tftp --disable-websockets --disable-unix-sockets \
    --disable-cookies --disable-netrc --disable-hsts --disable-alt-svc --disable-doh \
    --disable-mime --disable-ntlm --disable-ntlm-wb --disable-sspi --disable-tls-srp \
    --disable-manual --disable-libcurl-option --disable-progress-meter \
    --without-zlib --without-brotli --without-zstd --without-libpsl --without-libidn2 \
    --without-winidn --without-nghttp2 --without-nghttp3 --without-ngtcp2 --without-quiche \
    --without-msh3 --without-hyper --without-librtmp --without-libssh2 --without-libssh \
    --without-wolfssh --without-gssapi --without-libgsasl
  # configure turns on what it finds; make sure it found nothing more.
  local protocols
  protocols=$(sh curl-config --protocols | xargs)
  if [[ $protocols != "HTTP HTTPS" ]]; then
    say "curl: configured for $protocols, expected HTTP HTTPS only"
    return 1
  fi
  make -C lib -j "$jobs"
  make -C lib install
  make -C include install
  make install-pkgconfigDATA
}
