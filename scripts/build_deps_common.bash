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
# Parts build side by side, each once the parts it builds against are done: most of a cold
# build is configure scripts, which use one core each.
#
# The builder sets `cache` (the cache folder), `sources` (the source packages it builds),
# `toolchain` (text naming what every library's build depends on) and `jobs`, calls
# `deps_source_versions`, then `deps_part NAME RECIPE [DEPENDENCY...]` for every library in
# build order, and ends with `deps_prefix`, which prints the prefix.

# Messages go to the caller's standard error even while a step's output goes to a log.
exec 4>&2
say() { echo "build_deps: $*" >&4; }

declare -A source_version=() part_dir=() part_job=()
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

# `apt-get source PKG` into the current (empty) folder; when the newest version cannot be
# fetched (a mirror without the security archive's sources), the release's. Prints the .dsc
# name of what it fetched.
fetch() {
  local package=$1 release
  if ! apt-get source -qq "$package" >&2; then
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    say "$package: newest source not reachable, building $release's version"
    rm -rf -- ./*
    apt-get source -qq "$package/$release" >&2
  fi
  basename ./*.dsc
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
# dependencies on PKG_CONFIG_PATH and CMAKE_PREFIX_PATH. A part is keyed by the version it was
# built from: when the newest source cannot be fetched, by the version that was.
deps_part() {
  local name=$1 recipe=$2 version fetched=""
  shift 2
  version=${source_version[$name]:-$(dpkg-query -W "$name")}
  part_dir[$name]=$(part_path "$name" "$version" "$recipe" "$@")
  if [[ ! -f ${part_dir[$name]}/.complete && -n ${source_version[$name]:-} ]]; then
    mkdir -p "$cache/parts"
    fetched=$(mktemp -d "$cache/parts/$name.source.XXXXXX")
    version=$(cd "$fetched" && fetch "$name" 2>>"$fetched.log") || {
      say "$name: fetching its source failed; the last lines of $fetched.log:"
      tail -n 30 "$fetched.log" >&4
      exit 1
    }
    part_dir[$name]=$(part_path "$name" "$version" "$recipe" "$@")
  fi
  part_keys+="${part_dir[$name]##*/}"$'\n'
  if [[ -f ${part_dir[$name]}/.complete ]]; then
    [[ -z $fetched ]] || rm -rf "$fetched" "$fetched.log"
    touch "${part_dir[$name]}/.complete"
    return
  fi
  mkdir -p "$cache/parts"
  (($# == 0)) || deps_wait "$@"
  {
    with_lock "${part_dir[$name]}.lock" build_part "$name" "$recipe" "$fetched" "$@"
    [[ -z $fetched ]] || rm -rf "$fetched" "$fetched.log"
    touch "${part_dir[$name]}/.complete"
  } &
  part_job[$name]=$!
}

# deps_wait [NAME...]: waits until the named parts (all, without names) are built; exits when
# one failed (its builder said why).
deps_wait() {
  local name
  (($#)) || set -- "${!part_job[@]}"
  for name in "$@"; do
    [[ -n ${part_job[$name]:-} ]] || continue
    if ! wait "${part_job[$name]}"; then
      say "$name was not built"
      exit 1
    fi
    unset "part_job[$name]"
  done
}

# part_path NAME VERSION RECIPE [DEPENDENCY...]: the part's folder for that source version.
part_path() {
  local name=$1 version=$2 recipe=$3 dependency
  shift 3
  echo "$cache/parts/$name-$({ echo "$version"
    echo "$toolchain"
    recipe_text "$recipe"
    for dependency in "$@"; do echo "${part_dir[$dependency]}"; done
  } | sha256sum | cut -c1-16)"
}

build_part() {
  local name=$1 recipe=$2 fetched=$3 started=$SECONDS dependency
  shift 3
  [[ -f ${part_dir[$name]}/.complete ]] && return
  local prefix=${part_dir[$name]} work="${part_dir[$name]}.work" log="${part_dir[$name]}.log"
  for dependency in "$@"; do
    export PKG_CONFIG_PATH="${part_dir[$dependency]}/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
    export CMAKE_PREFIX_PATH="${part_dir[$dependency]}${CMAKE_PREFIX_PATH:+:$CMAKE_PREFIX_PATH}"
  done
  say "$name (log: $log)"
  rm -rf "$prefix" "$work" "$log"
  if [[ -n $fetched ]]; then mv "$fetched.log" "$log"; fi
  mkdir -p "$prefix"/{lib/pkgconfig,include,share/quenlark-deps}
  if [[ -n $fetched ]]; then mv "$fetched" "$work"; else mkdir -p "$work"; fi
  trap 'say "$name failed; the last lines of $log:"; tail -n 30 "$log" >&4; exit 1' ERR
  (
    cd "$work"
    if [[ -n $fetched ]]; then cd "$(find . -mindepth 1 -maxdepth 1 -type d)"; fi
    "$recipe"
  ) >>"$log" 2>&1
  trap - ERR
  rm -rf "$work"
  mv "$log" "$prefix/share/quenlark-deps/$name.log"
  touch "$prefix/.complete"
  say "$name built in $((SECONDS - started)) s"
}

# Prints the prefix holding every part, assembling it first when needed, and removes what
# no build has used for a while.
deps_prefix() {
  local prefix
  deps_wait
  prefix="$cache/$(sha256sum <<<"$part_keys$(declare -f assemble)" | cut -c1-16)"
  if [[ ! -f $prefix/.complete ]]; then
    with_lock "$prefix.lock" assemble "$prefix"
  fi
  touch "$prefix/.complete"
  remove_unused
  echo "$prefix"
}

# Prefixes and parts whose mark of completion (touched on every use) is older than
# `unused_days`: other versions, recipes and compilers than today's. A build of another
# branch that still uses one just builds it again. Unfinished folders of builds that died
# go too.
unused_days=30
remove_unused() {
  local mark dir
  while read -r mark; do
    dir=${mark%/.complete}
    say "removing unused ${dir#"$cache"/}"
    rm -rf -- "$dir" "$dir.lock"
  done < <(find "$cache" "$cache/parts" -mindepth 2 -maxdepth 2 -name .complete -mtime +"$unused_days")
  find "$cache/parts" -mindepth 1 -maxdepth 1 -type d \( -name '*.work' -o -name '*.source.*' \) \
    -mtime +1 -exec rm -rf -- {} +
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
