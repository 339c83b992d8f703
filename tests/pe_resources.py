#!/usr/bin/env python3
"""Prints what a Windows program's resources show: its icon groups, each image's size and form
as its own header gives them, and its version information, the fixed numbers and the strings.

Usage: pe_resources.py [--ico FILE.ico] program.exe
With --ico the program's icon must hold exactly the .ico's images, byte for byte. Fails (status
1) on a file that is not a PE program, resources that point outside it, an icon group whose
entries disagree with their images, or a version block it cannot read.
"""

import argparse
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
FILE_TYPES = {1: "application", 2: "library"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Bad(Exception):
    pass


class Image:
    """A PE image: its bytes and the mapping from addresses (RVAs) to file offsets."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise Bad("no MZ header")
        pe = self.u32(0x3C)
        if data[pe : pe + 4] != b"PE\0\0":
            raise Bad("no PE header")
        sections, optional_size = self.u16(pe + 6), self.u16(pe + 20)
        optional = pe + 24
        magic = self.u16(optional)
        directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
        if directories < optional:
            raise Bad(f"unknown optional header {magic:#x}")
        self.rsrc, self.rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
        table = optional + optional_size
        self.sections = [
            struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)
        ]

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def at(self, rva, size):
        """The bytes at an address."""
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva and rva + size <= address + max(virtual_size, raw_size):
                offset = raw + rva - address
                if offset + size > len(self.data):
                    break
                return self.data[offset : offset + size]
        raise Bad(f"{size} bytes at {rva:#x} are outside the file")

    def resources(self):
        """{(type, name): [(language, bytes)]} for every resource (names are ids or strings)."""
        if not self.rsrc:
            return {}
        base = self.rsrc

        def directory(offset):
            head = self.at(base + offset, 16)
            named, numbered = struct.unpack_from("<HH", head, 12)
            for i in range(named + numbered):
                key, target = struct.unpack("<II", self.at(base + offset + 16 + 8 * i, 8))
                if key & 0x80000000:
                    length = struct.unpack("<H", self.at(base + (key & 0x7FFFFFFF), 2))[0]
                    key = self.at(base + (key & 0x7FFFFFFF) + 2, 2 * length).decode("utf-16-le")
                yield key, target

        found = {}
        for kind, to_names in directory(0):
            for name, to_languages in directory(to_names & 0x7FFFFFFF):
                for language, to_data in directory(to_languages & 0x7FFFFFFF):
                    if to_data & 0x80000000:
                        raise Bad("a resource tree deeper than type, name and language")
                    rva, size = struct.unpack("<II", self.at(base + to_data, 8))
                    found.setdefault((kind, name), []).append((language, self.at(rva, size)))
        return found


def describe_image(data):
    """(width, height, form) from an icon image's own header: a PNG or a Windows bitmap."""
    if data.startswith(PNG_SIGNATURE):
        width, height = struct.unpack_from(">II", data, 16)
        return width, height, "PNG"
    header_size, width, height = struct.unpack_from("<Iii", data, 0)
    if header_size != 40:
        raise Bad(f"an icon image that is neither PNG nor bitmap (header {header_size})")
    # A bitmap icon's height counts the colour image and its transparency mask.
    return width, height // 2, "bitmap"


def icon_groups(resources):
    """[(name, [(width, height, form, bytes)])] for each icon group, its images in its order."""
    groups = []
    for (kind, name), entries in sorted(resources.items(), key=str):
        if kind != RT_GROUP_ICON:
            continue
        for _, data in entries:
            reserved, kind_of_file, count = struct.unpack_from("<HHH", data, 0)
            if reserved != 0 or kind_of_file != 1:
                raise Bad(f"icon group {name}: not an icon directory")
            images = []
            for i in range(count):
                width, height, _, _, _, _, size, icon = struct.unpack_from(
                    "<BBBBHHIH", data, 6 + 14 * i
                )
                width, height = width or 256, height or 256
                found = [d for _, d in resources.get((RT_ICON, icon), [])]
                if len(found) != 1:
                    raise Bad(f"icon group {name}: image {icon} found {len(found)} times")
                image = found[0]
                own = describe_image(image)
                if own[:2] != (width, height) or size != len(image):
                    raise Bad(
                        f"icon group {name}: image {icon} is listed as {width}x{height}, "
                        f"{size} bytes, and is {own[0]}x{own[1]}, {len(image)} bytes"
                    )
                images.append((width, height, own[2], image))
            groups.append((name, images))
    return groups


def ico_images(data):
    """The images of a .ico file, in its order."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise Bad("not a .ico file")
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset : offset + size])
    return images


def version_block(data, offset):
    """(key, value bytes, children, end) of one block of a version resource."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    if length < 6 or offset + length > len(data):
        raise Bad(f"a version block of {length} bytes at {offset}")
    end = offset + length
    key_end = offset + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6 : key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[value_start : min(value_start + value_size, end)]
    children, child = [], (value_start + value_size + 3) & ~3
    while child < end:
        children.append(version_block(data, child))
        child = (children[-1][3] + 3) & ~3
    return key, value, children, end


def version_lines(data):
    """The version resource as lines: the fixed numbers, then each string table's strings."""
    key, fixed, children, _ = version_block(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) != 52 or fixed[:4] != b"\xbd\x04\xef\xfe":
        raise Bad("no VS_VERSION_INFO with its fixed numbers")
    numbers = struct.unpack_from("<13I", fixed)

    def dotted(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"

    kind = FILE_TYPES.get(numbers[9], f"type {numbers[9]}")
    lines = [f"version: file {dotted(*numbers[2:4])}, product {dotted(*numbers[4:6])}, {kind}"]
    for key, value, tables, _ in children:
        if key == "StringFileInfo":
            for language, _, strings, _ in tables:
                lines.append(f"strings {language}:")
                for name, text, _, _ in strings:
                    lines.append(f"  {name}: {text.decode('utf-16-le').rstrip(chr(0))}")
        elif key == "VarFileInfo":
            for name, pairs, _, _ in tables:
                words = struct.unpack(f"<{len(pairs) // 2}H", pairs)
                listed = ", ".join(f"{language:04X} {codepage}"
                                   for language, codepage in zip(words[::2], words[1::2]))
                lines.append(f"{name}: {listed}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ico", help="the .ico whose images the icon must hold")
    parser.add_argument("program")
    args = parser.parse_args()
    try:
        with open(args.program, "rb") as f:
            resources = Image(f.read()).resources()
        groups = icon_groups(resources)
        for name, images in groups:
            listed = ", ".join(f"{w}x{h} {form}" for w, h, form, _ in images)
            print(f"icon {name}: {listed}")
        versions = [data for (kind, _), entries in resources.items() if kind == RT_VERSION
                    for _, data in entries]
        for data in versions:
            print("\n".join(version_lines(data)))
        if args.ico:
            with open(args.ico, "rb") as f:
                wanted = ico_images(f.read())
            if len(groups) != 1 or [image for *_, image in groups[0][1]] != wanted:
                raise Bad(f"the icon does not hold {args.ico}'s images")
            print(f"the icon holds {args.ico}'s {len(wanted)} images")
    except (Bad, struct.error, UnicodeDecodeError) as e:
        sys.exit(f"{args.program}: {e}")


if __name__ == "__main__":
    main()
