#!/usr/bin/env bash
# Builds Velmora, publishes the skater content on a local content server and starts the
# application against it. Extra arguments go to the application.
#
# - The content is built once into $XDG_DATA_HOME/velmora/content-server/ (the server's
#   tree) and $XDG_DATA_HOME/velmora/app-content/ (the bundles the application carries
#   itself: each avatar's reference model and idle avatar), and built again only when the
#   studio binary or the archive password changed (a stamp holds their SHA-256).
# - The archive password is made once: 32 random bytes in Base64, in
#   $XDG_CONFIG_HOME/velmora/archive-password, readable by the user only.
# - velmora-server serves the tree on 127.0.0.1 on a free port for as long as the
#   application runs; the application's configuration file (velmora.conf beside the
#   password) names the server, the password file and the application's content folder
#   (keys: docs/configuration.md).
#
# VELMORA_BUILD_DIR (default build/release) and VELMORA_JOBS (default: all cores) choose
# where and how wide the programs are built.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VELMORA_BUILD_DIR:-build/release}
jobs=${VELMORA_JOBS:-$(nproc)}
data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/velmora
config_dir=${XDG_CONFIG_HOME:-$HOME/.config}/velmora
content_dir=$data_dir/content-server
app_content_dir=$data_dir/app-content
stamp_file=$data_dir/content-server.stamp
password_file=$config_dir/archive-password
config_file=$config_dir/velmora.conf

bash scripts/bootstrap.sh
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" -j "$jobs" --target velmora velmora-studio velmora-server
velmora_bin=$build_dir/apps/velmora/velmora
studio_bin=$build_dir/tools/studio/velmora-studio
server_bin=$build_dir/tools/server/velmora-server

mkdir -p "$data_dir" "$config_dir"
chmod 700 "$config_dir"

# The password never leaves the user's configuration folder and is never printed.
if [ ! -s "$password_file" ]; then
  (
    umask 077
    head -c 32 /dev/urandom | base64 -w 0 > "$password_file.tmp"
    mv -f "$password_file.tmp" "$password_file"
  )
fi
chmod 600 "$password_file"

stamp="studio $(sha256sum "$studio_bin" | cut -d' ' -f1)
password $(sha256sum "$password_file" | cut -d' ' -f1)"
if [ ! -d "$content_dir" ] || [ ! -d "$app_content_dir" ] || [ ! -f "$stamp_file" ] ||
   [ "$(cat "$stamp_file")" != "$stamp" ]; then
  echo "run: building the content into $content_dir and $app_content_dir"
  rm -rf "$content_dir.new" "$app_content_dir.new"
  "$studio_bin" build --out "$content_dir.new" --password-file "$password_file" \
    --app-content "$app_content_dir.new"
  # Both trees come from one build: the stamp is written only once both are in place.
  rm -f "$stamp_file"
  rm -rf "$content_dir" "$app_content_dir"
  mv "$content_dir.new" "$content_dir"
  mv "$app_content_dir.new" "$app_content_dir"
  printf '%s\n' "$stamp" > "$stamp_file"
fi

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-run.XXXXXX")
server_pid=
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$run_dir"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$server_bin" --root "$content_dir" --bind 127.0.0.1 --port 0 \
  > "$run_dir/server.out" 2>> "$data_dir/content-server.log" &
server_pid=$!

# The server's first line on standard output: "listening on http://127.0.0.1:PORT".
server_url=
for _ in $(seq 1 100); do
  # Only a whole line counts: wait for its line break.
  if [ "$(wc -l < "$run_dir/server.out")" -ge 1 ] &&
     line=$(head -n 1 "$run_dir/server.out") && [[ $line == "listening on "* ]]; then
    server_url=${line#listening on }
    break
  fi
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$server_url" ]; then
  echo "run: the content server did not start (see $data_dir/content-server.log)" >&2
  exit 1
fi
echo "run: content server at $server_url"

(
  umask 077
  cat > "$config_file.tmp" <<EOF
# Written by scripts/run.sh at each start. key=value, one a line; see docs/configuration.md.
content_server_url=$server_url
archive_password_file=$password_file
app_content_dir=$app_content_dir
EOF
  mv -f "$config_file.tmp" "$config_file"
)
chmod 600 "$config_file"

status=0
"$velmora_bin" --config "$config_file" "$@" || status=$?
exit "$status"
