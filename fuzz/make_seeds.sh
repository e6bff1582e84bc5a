#!/usr/bin/env bash
# Writes the seed corpora of fuzz/corpus/ again from the project's own data. Needs a
# normal build (for velmora-studio), python3 and ziptool. The JPEG seed of image_codec
# was written once by the platform's EncodeJpeg and is kept as it is.
#   fuzz/make_seeds.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: fuzz/make_seeds.sh BUILD_DIR}"
studio="$build/tools/studio/velmora-studio"
corpus="$root/fuzz/corpus"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

seed() { mkdir -p "$corpus/$1"; printf '%b' "$3" > "$corpus/$1/$2"; }

# Bundles: a jump (skin, clips, skater configuration) and an avatar's reference model,
# each cut to one triangle in eight.
mkdir -p "$corpus/bundle_loader"
"$studio" bundle Man-Axel-1 --out "$scratch/jump.glb"
python3 "$root/fuzz/shrink_bundle.py" "$scratch/jump.glb" "$corpus/bundle_loader/man-axel-1.glb" 8
"$studio" bundle Dummy-Standard --out "$scratch/standard.glb"
python3 "$root/fuzz/shrink_bundle.py" "$scratch/standard.glb" "$corpus/bundle_loader/dummy-standard.glb" 64

# Text files of assets/.
mkdir -p "$corpus/quality_records" "$corpus/localization_table" "$corpus/levels_configuration"
cp "$root"/assets/quality/*.txt "$corpus/quality_records/"
cp "$root"/assets/localization/{en,de,ru}.txt "$corpus/localization_table/"
cp "$root/assets/start/levels.txt" "$corpus/levels_configuration/"

# A settings file as the store writes it (header, typed lines, checksum line).
python3 - "$corpus/key_value_store/settings" <<'PY'
import hashlib, os, sys
body = ("velmora-kv 1\n"
        "i VELMORA_Intro 1\n"
        "i VELMORA_Language 2\n"
        "f VELMORA_Volume 3f400000\n"
        "s VELMORA_App_version 1.00\n"
        "s Some%20key text%20with%25escapes%0A\n"
        "s Empty \n")
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
open(sys.argv[1], "w").write(body + "sha256 " + hashlib.sha256(body.encode()).hexdigest() + "\n")
PY

# Archives: AES-256 as the content build writes them, traditional PKWARE, and plain
# entries with a folder. Password: the zip_reader target's.
mkdir -p "$corpus/zip_reader"
password=velmora-fuzz-password
rm -f "$corpus"/zip_reader/*.zip
ziptool -n "$corpus/zip_reader/aes256.zip" \
  add_file levels.txt "$root/assets/start/levels.txt" 0 0 \
  add AppVersion_Linux.txt "1.00" \
  set_file_encryption 0 AES-256 "$password" set_file_encryption 1 AES-256 "$password"
ziptool -n "$corpus/zip_reader/pkware.zip" \
  add_file memory_checks.txt "$root/assets/quality/memory_checks.txt" 0 0 \
  set_file_encryption 0 PKWARE "$password"
ziptool -n "$corpus/zip_reader/plain.zip" \
  add_dir quality/ \
  add_file quality/quality_levels.txt "$root/assets/quality/quality_levels.txt" 0 0 \
  add stored.txt "stored" set_file_compression 2 store 0

# The content server: request heads (the first byte picks the size of the pieces the
# connection delivers), Range values after an 8-byte file length, credentials files.
seed server_request get '\x07GET /AssetBundles/Linux/1.00/Man%20AXEL%201%20Turn.zip HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=100-\r\nAuthorization: Basic YW5uOnNlY3JldA==\r\n\r\n'
seed server_request pipelined '\x20GET /AppVersion_Linux.txt HTTP/1.1\r\nHost: a\r\n\r\nHEAD /x?y=1 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n'
seed server_request http10 '\x01GET / HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n'
seed server_byte_range from '\xe8\x03\x00\x00\x00\x00\x00\x00bytes=100-'
seed server_byte_range span '\x00\x10\x00\x00\x00\x00\x00\x00bytes=0-499'
seed server_byte_range suffix '\x0a\x00\x00\x00\x00\x00\x00\x00 bytes = -20 '
seed server_credentials accounts '# accounts\nann:secret\n\nbob:$sha256$salt$bede90386d450cea8b77b822f8887065e4e5abf132c2f9dccfcc7fbd4cba5e35\n\x00Basic Ym9iOnNlY3JldA=='

# The HTTP client's answer heads, a redirect first.
seed http_response_headers redirect 'HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length:  245938 \r\nETag: "x:y"\r\n\r\n'
seed http_response_headers continue 'HTTP/1.1 100 Continue\r\n\r\nHTTP/2 401\r\nwww-authenticate: Basic realm="content"\r\n\r\n'

# Scripted input and host command lines.
seed input_script tour '# a tour\n0 mouse_move 10 20\n2f click 100 200\n0.5 drag 1 2 300 400 0.25\n1 wheel 0 -1\n1.5 key_down shift\n1.6 key a\n1.7 key_up SHIFT\n2 text "h\\"i\\\\\\n"\n3 touch_down 1 5 5\r\n3.1 touch_move 1 6 6\n3.2 touch_up 1 7 7\n4 mouse_down right 1 1\n4.1 mouse_up right 1 1\n5 screenshot out.png\n60f quit\n'
seed host_options headless '--headless\x00--size\x00640x480\x00--frames=30\x00--fixed-dt\x000.0166\x00--script\x00s.txt\x00--data-dir=/tmp/d\x00--debug'
seed host_options config '--config\x00velmora.conf\x00--dump-state\x00state.json\x00--screenshot=a.png\x00--help'

# Pictures: an RGB and a palette PNG with transparency, written here.
python3 - "$corpus/image_codec" <<'PY'
import struct, sys, zlib, os
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(path, width, height, colour_type, rows, extra=b""):
    head = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = zlib.compress(b"".join(b"\x00" + r for r in rows))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra +
                           chunk(b"IDAT", data) + chunk(b"IEND", b""))
os.makedirs(sys.argv[1], exist_ok=True)
png(sys.argv[1] + "/rgb.png", 4, 3, 2, [bytes(sum(([x * 60, y * 80, 128] for x in range(4)), [])) for y in range(3)])
png(sys.argv[1] + "/palette.png", 3, 2, 3, [bytes([0, 1, 2]), bytes([2, 1, 0])],
    chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) + chunk(b"tRNS", bytes([255, 128, 0])))
PY
echo "seeds written to $corpus"
