#!/usr/bin/env python3
"""Prints what a Windows program's resources show: its icon groups, each image's size and form
as its own header gives them, and its version information, the fixed numbers and the strings.

Usage: pe_resources.py [--ico FILE.ico] program.exe
With --ico the program's icon must hold exactly the .ico's images, byte for byte. Fails (status
1) on a file that is not a PE program, resources that point outside it, an icon group whose
entries disagree with their images, or version information that pefile cannot read whole.
The PE file is read by pefile (Debian's python3-pefile).
"""

import argparse
import struct
import sys

try:
    import pefile
except ImportError:
    sys.exit("pe_resources.py: no pefile in this Python (Debian: apt-get install python3-pefile)")

FILE_TYPES = {1: "application", 2: "library"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
FIXED_SIGNATURE = 0xFEEF04BD


class Bad(Exception):
    pass


def resources(pe):
    """{(type, name): [(language, bytes)]} for every resource (names are ids or strings)."""
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        for name in kind.directory.entries:
            key = (kind.id, name.id if name.name is None else str(name.name))
            for language in name.directory.entries:
                if not hasattr(language, "data"):
                    raise Bad("a resource tree deeper than type, name and language")
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                data = pe.get_data(rva, size)
                if len(data) != size:
                    raise Bad(f"{size} bytes at {rva:#x} are outside the file")
                found.setdefault(key, []).append((language.id, data))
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


def icon_groups(found):
    """[(name, [(width, height, form, bytes)])] for each icon group, its images in its order."""
    groups = []
    icons = pefile.RESOURCE_TYPE["RT_ICON"]
    for (kind, name), entries in sorted(found.items(), key=str):
        if kind != pefile.RESOURCE_TYPE["RT_GROUP_ICON"]:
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
                found_images = [d for _, d in found.get((icons, icon), [])]
                if len(found_images) != 1:
                    raise Bad(f"icon group {name}: image {icon} found {len(found_images)} times")
                image = found_images[0]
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


def version_lines(fixed, file_info):
    """One version resource as lines: the fixed numbers, then each string table's strings."""
    if fixed.Signature != FIXED_SIGNATURE:
        raise Bad("no VS_VERSION_INFO with its fixed numbers")

    def dotted(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"

    kind = FILE_TYPES.get(fixed.FileType, f"type {fixed.FileType}")
    lines = [
        f"version: file {dotted(fixed.FileVersionMS, fixed.FileVersionLS)}, "
        f"product {dotted(fixed.ProductVersionMS, fixed.ProductVersionLS)}, {kind}"
    ]
    for block in file_info:
        if block.Key == b"StringFileInfo":
            for table in block.StringTable:
                lines.append(f"strings {table.LangID.decode()}:")
                for name, text in table.entries.items():
                    lines.append(f"  {name.decode()}: {text.decode()}")
        elif block.Key == b"VarFileInfo":
            for var in block.Var:
                # pefile keeps one language and code page of each list: a longer list is not read.
                if var.ValueLength != 4:
                    raise Bad(f"a list of {var.ValueLength // 4} translations, not one")
                for name, pair in var.entry.items():
                    language, codepage = (int(word, 16) for word in pair.split())
                    lines.append(f"{name.decode()}: {language:04X} {codepage}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ico", help="the .ico whose images the icon must hold")
    parser.add_argument("program")
    args = parser.parse_args()
    try:
        pe = pefile.PE(args.program)
        # pefile reads on past what it cannot make sense of, and says so only in its warnings.
        if pe.get_warnings():
            raise Bad("; ".join(pe.get_warnings()))
        found = resources(pe)
        groups = icon_groups(found)
        for name, images in groups:
            listed = ", ".join(f"{w}x{h} {form}" for w, h, form, _ in images)
            print(f"icon {name}: {listed}")
        versions = [entry for (kind, _), entries in found.items()
                    if kind == pefile.RESOURCE_TYPE["RT_VERSION"] for entry in entries]
        fixed = getattr(pe, "VS_FIXEDFILEINFO", [])
        file_info = getattr(pe, "FileInfo", [])
        if len(fixed) != len(versions) or len(file_info) != len(versions):
            raise Bad(f"{len(versions)} version resources, of which pefile read {len(fixed)}")
        for numbers, blocks in zip(fixed, file_info):
            print("\n".join(version_lines(numbers, blocks)))
        if args.ico:
            with open(args.ico, "rb") as f:
                wanted = ico_images(f.read())
            if len(groups) != 1 or [image for *_, image in groups[0][1]] != wanted:
                raise Bad(f"the icon does not hold {args.ico}'s images")
            print(f"the icon holds {args.ico}'s {len(wanted)} images")
    except (Bad, pefile.PEFormatError, struct.error, UnicodeDecodeError) as e:
        sys.exit(f"{args.program}: {e}")


if __name__ == "__main__":
    main()
