# Shared by ./test and ./play: Debian packages and preset configuration. Source it; do not run it.
# Progress goes to standard error so that a program's own output (a trace on stdout) stays clean.

SILLAGE_PACKAGES=(cmake ninja-build g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  libcpp-httplib-dev libsqlite3-dev libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libstb-dev zlib1g-dev fonts-dejavu-core
  xvfb xauth xdotool x11-utils)

# Installs whichever of the packages are missing; touches nothing when all are present.
ensure_packages() {
  local missing=() pkg
  for pkg in "${SILLAGE_PACKAGES[@]}"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != installed ]]; then
      missing+=("$pkg")
    fi
  done
  ((${#missing[@]} == 0)) && return 0

  local sudo=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "error: missing packages (${missing[*]}) and no sudo to install them" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "== installing ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2 || return 1
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >&2 || return 1
}

# The fuzz preset: clang with libFuzzer and the sanitizers' runtimes.
SILLAGE_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

ensure_fuzz_packages() {
  local saved=("${SILLAGE_PACKAGES[@]}") rc=0
  SILLAGE_PACKAGES=("${SILLAGE_FUZZ_PACKAGES[@]}")
  ensure_packages || rc=$?
  SILLAGE_PACKAGES=("${saved[@]}")
  return "$rc"
}

# Configures a preset unless its build directory already holds a configured tree.
configure_preset() {
  local preset=$1 dir="build/$1"
  if [[ -f "$dir/CMakeCache.txt" && -f "$dir/build.ninja" ]]; then
    return 0
  fi
  local extra=()
  if command -v ccache >/dev/null; then
    extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  echo "== configuring $preset" >&2
  cmake --preset "$preset" "${extra[@]}" >&2
}

build_preset() {
  local preset=$1
  shift
  echo "== building $preset" >&2
  cmake --build --preset "$preset" --parallel "$(nproc)" "$@" >&2
}

# The browser build: Debian's emscripten (offline), the header-only libraries, the fonts it packs
# and fontTools to cut them down.
SILLAGE_WEB_PACKAGES=(cmake ninja-build emscripten nlohmann-json3-dev libstb-dev fonts-dejavu-core python3-fonttools)

# Installs what the browser build needs (python3 serves it); with `browser`, also what its test
# needs: Debian's Chromium, and Node with npm unless they are on the PATH already.
ensure_web_packages() {
  local list=("${SILLAGE_WEB_PACKAGES[@]}")
  command -v python3 >/dev/null || list+=(python3)
  if [[ ${1:-} == browser ]]; then
    list+=(chromium)
    command -v node >/dev/null || list+=(nodejs)
    command -v npm >/dev/null || list+=(npm)
  fi
  local saved=("${SILLAGE_PACKAGES[@]}") rc=0
  SILLAGE_PACKAGES=("${list[@]}")
  ensure_packages || rc=$?
  SILLAGE_PACKAGES=("${saved[@]}")
  return "$rc"
}

# Debian's emscripten runs its tools under Node, which must be told where Debian keeps its modules.
configure_web() {
  if [[ -f build/web/CMakeCache.txt && -f build/web/build.ninja ]]; then
    return 0
  fi
  echo "== configuring web" >&2
  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
}

build_web() {
  echo "== building web" >&2
  NODE_PATH=/usr/share/nodejs cmake --build build/web --parallel "$(nproc)" >&2
}
