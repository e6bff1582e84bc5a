#!/usr/bin/env bash
# The installed programs, away from the source and build trees.
#
#   install_test.sh install BUILD SOURCE VERSION CMAKE
#     cmake --install into a throw-away prefix; the layout, --version of the three programs, a
#     short headless run that must read the texts of the installed copy (one language file is
#     taken out of it, so a run reading the source tree's files would show that language), the
#     diagnostic when the assets are gone and the VELMORA_ASSETS_DIR override.
#   install_test.sh deb BUILD SOURCE VERSION CPACK
#     cpack -G DEB; the package's fields, Depends and contents, then the programs unpacked with
#     dpkg-deb -x and run from there.
#
# Where the system allows a private mount namespace (unshare), the runs see empty folders in
# place of the source and build trees.
set -euo pipefail

mode=$1 build=$(realpath "$2") source=$(realpath "$3") version=$4 tool=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install-test.XXXXXX")
work=$(realpath "$work")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"

fail() {
  echo "install test: $*" >&2
  exit 1
}

# Whether the runs can hide the trees: a mount namespace, and the test's own folder outside both.
# The deeper tree is covered first, so that a build tree inside the source tree is still there
# to cover.
hidden=("$build" "$source")
if [ "${#source}" -gt "${#build}" ]; then hidden=("$source" "$build"); fi
hide=0
case "$work/" in
  "$source"/* | "$build"/*) ;;
  *) if unshare --map-root-user --mount sh -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2"' \
          probe "${hidden[@]}" 2>/dev/null; then
       hide=1
     fi ;;
esac
if [ "$hide" = 1 ]; then
  echo "install test: the runs see empty folders in place of $source and $build"
else
  echo "install test: no private mount namespace here; the source and build trees stay visible" \
       "(the removed language file still tells which copy was read)"
fi

# run_away PROGRAM ARGS...: the program from the test's own folder, with the trees hidden when
# possible and no assets override from the caller. Standard output and error go to
# $work/out.txt and $work/err.txt; the exit code is in $status.
run_away() {
  local command=(env -u VELMORA_ASSETS_DIR ASAN_OPTIONS=detect_leaks=0 "$@")
  if [ -n "${assets_override:-}" ]; then
    command=(env ASAN_OPTIONS=detect_leaks=0 VELMORA_ASSETS_DIR="$assets_override" "$@")
  fi
  set +e
  if [ "$hide" = 1 ]; then
    (cd "$work/run" && unshare --map-root-user --mount sh -c \
      'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' \
      hide "${hidden[@]}" "${command[@]}" >"$work/out.txt" 2>"$work/err.txt")
  else
    (cd "$work/run" && "${command[@]}" >"$work/out.txt" 2>"$work/err.txt")
  fi
  status=$?
  set -e
}

# headless_run BIN FRAMES: a short run of the application with a fresh --data-dir; fails the
# test unless it exits 0 without an error diagnostic. The state dump is $work/state.json.
headless_run() {
  rm -rf "$work/data" "$work/state.json"
  run_away "$1" --headless --frames "$2" --fixed-dt 0.0166667 --data-dir "$work/data" \
    --dump-state "$work/state.json" --debug
  [ "$status" = 0 ] || fail "$1 exited with $status: $(cat "$work/err.txt")"
  if grep -q '^error:' "$work/err.txt"; then fail "$1 reported errors: $(cat "$work/err.txt")"; fi
  [ -s "$work/state.json" ] || fail "$1 wrote no state dump"
}

# The languages of the last run's state dump, as written ("en","de",...).
languages() {
  sed -n 's/^ *"velmora.localized_languages": \[\(.*\)\],\{0,1\}$/\1/p' "$work/state.json"
}

check_version() {
  run_away "$1" --version
  [ "$status" = 0 ] || fail "$1 --version exited with $status"
  [ "$(cat "$work/out.txt")" = "$(basename "$1") $version" ] ||
    fail "$1 --version printed '$(cat "$work/out.txt")', not '$(basename "$1") $version'"
}

case "$mode" in
install)
  prefix=$work/prefix
  "$tool" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
  for file in bin/velmora bin/velmora-server bin/velmora-studio \
              share/velmora/localization/en.txt share/velmora/start/levels.txt \
              share/velmora/quality/memory_checks.txt share/applications/velmora.desktop \
              share/icons/hicolor/scalable/apps/velmora.svg; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
  done
  if find "$prefix" -name velmora-assets-dir.txt | grep -q .; then
    fail "the build tree's assets pointer was installed"
  fi
  for program in velmora velmora-server velmora-studio; do check_version "$prefix/bin/$program"; done

  [ -e "$source/assets/localization/ru.txt" ] || fail "the source tree has no assets/localization/ru.txt"
  rm "$prefix/share/velmora/localization/ru.txt"
  headless_run "$prefix/bin/velmora" 30
  read_languages=$(languages)
  case "$read_languages" in
    *'"en"'*) ;;
    *) fail "the installed texts were not read (languages: [$read_languages]); $(cat "$work/err.txt")" ;;
  esac
  case "$read_languages" in
    *'"ru"'*) fail "Russian was read, so the texts came from somewhere else than $prefix/share/velmora" ;;
  esac

  # Without the assets: a diagnostic naming the place looked at, before any window or frame.
  mv "$prefix/share/velmora" "$work/assets"
  run_away "$prefix/bin/velmora" --headless --frames 5 --data-dir "$work/data"
  [ "$status" = 1 ] || fail "without assets velmora exited with $status, not 1"
  grep -qF "no assets folder: $prefix/share/velmora is missing" "$work/err.txt" ||
    fail "no clear diagnostic without assets: $(cat "$work/err.txt")"

  # The override finds them again.
  assets_override=$work/assets
  headless_run "$prefix/bin/velmora" 5
  assets_override=
  [ "$(languages)" = "$read_languages" ] || fail "VELMORA_ASSETS_DIR: languages [$(languages)]"
  ;;
deb)
  (cd "$work" && "$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" \
     >"$work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$work/cpack.log")"
  deb=$(find "$work/package" -maxdepth 1 -name "velmora_${version}_*.deb")
  [ -n "$deb" ] || fail "no velmora_${version}_*.deb: $(cat "$work/cpack.log")"
  [ "$(dpkg-deb -f "$deb" Package)" = velmora ] || fail "package name $(dpkg-deb -f "$deb" Package)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
  for field in Maintainer Description Section; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "install test: Depends: $depends"
  for package in fonts-inter fonts-noto-core fonts-material-design-icons-iconfont libgl1-mesa-dri \
                 libc6 libsdl2-2.0-0 libegl1 libgles2 libfreetype6 libharfbuzz0b; do
    case ", $depends," in
      *", $package,"* | *", $package ("*) ;;
      *) fail "Depends lacks $package: $depends" ;;
    esac
  done
  dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents.txt"
  for file in ./usr/bin/velmora ./usr/bin/velmora-server ./usr/bin/velmora-studio \
              ./usr/share/velmora/localization/en.txt ./usr/share/velmora/start/levels.txt \
              ./usr/share/velmora/quality/memory_checks.txt ./usr/share/applications/velmora.desktop \
              ./usr/share/icons/hicolor/scalable/apps/velmora.svg; do
    grep -qxF "$file" "$work/contents.txt" || fail "the package lacks $file"
  done
  if grep -q velmora-assets-dir.txt "$work/contents.txt"; then fail "the package holds the build tree's pointer"; fi

  dpkg-deb -x "$deb" "$work/root"
  check_version "$work/root/usr/bin/velmora"
  headless_run "$work/root/usr/bin/velmora" 30
  case "$(languages)" in
    *'"en"'*) ;;
    *) fail "the unpacked package's texts were not read (languages: [$(languages)])" ;;
  esac
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "install test: $mode passed"
