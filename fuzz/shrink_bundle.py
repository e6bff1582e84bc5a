#!/usr/bin/env python3
"""Makes a small fuzz seed of a studio bundle: every primitive keeps one triangle in
KEEP (the first ones), the vertices those use are renumbered, and the binary chunk
is written again. Nodes, skin, animations, materials and extras stay as they are.

usage: shrink_bundle.py IN.glb OUT.glb [KEEP]"""
import json
import struct
import sys

COMPONENT_BYTES = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}
INDEX_FORMAT = {5121: "B", 5123: "H", 5125: "I"}
TYPE_COUNT = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


def main():
    source, target = sys.argv[1], sys.argv[2]
    keep = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    data = open(source, "rb").read()
    json_length = struct.unpack_from("<I", data, 12)[0]
    gltf = json.loads(data[20:20 + json_length])
    bin_start = 20 + json_length + 8
    binary = data[bin_start:]
    views, accessors = gltf["bufferViews"], gltf["accessors"]

    def element_size(accessor):
        return COMPONENT_BYTES[accessor["componentType"]] * TYPE_COUNT[accessor["type"]]

    def raw(index):
        accessor = accessors[index]
        view = views[accessor["bufferView"]]
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        size = element_size(accessor)
        stride = view.get("byteStride", size)
        return [binary[start + i * stride:start + i * stride + size] for i in range(accessor["count"])]

    new_data = {}  # accessor index -> bytes of its elements, tightly packed
    for mesh in gltf["meshes"]:
        attributes = mesh["primitives"][0]["attributes"]
        used = []
        renumber = {}
        cut_indices = []
        for primitive in mesh["primitives"]:
            accessor = accessors[primitive["indices"]]
            fmt = INDEX_FORMAT[accessor["componentType"]]
            indices = [struct.unpack("<" + fmt, e)[0] for e in raw(primitive["indices"])]
            triangles = max(1, len(indices) // 3 // keep)
            cut = indices[:triangles * 3]
            for i in cut:
                if i not in renumber:
                    renumber[i] = len(used)
                    used.append(i)
            cut_indices.append((primitive["indices"], fmt, cut))
        for index, fmt, cut in cut_indices:
            new_data[index] = b"".join(struct.pack("<" + fmt, renumber[i]) for i in cut)
            accessors[index]["count"] = len(cut)
        for accessor_index in set(attributes.values()):
            elements = raw(accessor_index)
            new_data[accessor_index] = b"".join(elements[i] for i in used)
            accessors[accessor_index]["count"] = len(used)

    # One view an accessor, in accessor order, 4-byte aligned.
    out = bytearray()
    for index, accessor in enumerate(accessors):
        chunk = new_data.get(index)
        if chunk is None:
            chunk = b"".join(raw(index))
        while len(out) % 4:
            out.append(0)
        view = views[accessor["bufferView"]]
        view["byteOffset"] = len(out)
        view["byteLength"] = len(chunk)
        view.pop("byteStride", None)
        accessor["byteOffset"] = 0
        out += chunk
    while len(out) % 4:
        out.append(0)
    gltf["buffers"][0]["byteLength"] = len(out)

    text = json.dumps(gltf, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(out)
    with open(target, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        f.write(struct.pack("<II", len(out), 0x004E4942) + bytes(out))


if __name__ == "__main__":
    main()
