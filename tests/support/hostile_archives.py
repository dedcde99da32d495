#!/usr/bin/env python3
"""Writes the hostile archives of the extraction tests into the given directory: a bomb,
overlapping entries, impossible ZIP64 values, 64 KiB names and 100,000 entries. Too large
or too many to keep in the repository, so they are made when the tests run."""

import lzma
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "fixtures", "zip"))
from zipgen import DEFLATE, EXEC_MODE, XZ, Entry, local_header, write_directory, write_entry, write_zip  # noqa: E402

EXE = "quenlark-desktop.exe"
HUGE = 1 << 62


def exe():
    return Entry(EXE, data=b"#!/bin/sh\n", external=EXEC_MODE)


def bomb(path):
    # 64 MiB of zeros in about 64 KiB.
    data = bytes(64 << 20)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(data) + packer.flush()
    write_zip(path, [Entry("bomb.bin", method=DEFLATE, compressed=packed, crc=zlib.crc32(data),
                           size=len(data)), exe()])


def xz_huge_dictionary(path):
    # An XZ stream whose block header asks for a 4 GiB dictionary to unpack 9 bytes.
    data = b"hello xz\n"
    packed = bytearray(lzma.compress(data, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32,
                                     filters=[{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 20}]))
    block = 12  # after the stream header
    assert packed[block + 2] == 0x21  # the LZMA2 filter, then its one property byte
    packed[block + 4] = 40  # the largest dictionary
    struct.pack_into("<I", packed, block + 8, zlib.crc32(packed[block:block + 8]))
    write_zip(path, [Entry("small.txt", method=XZ, data=data, compressed=bytes(packed))])


def overlap_nested(path):
    # The second entry's local header and data lie inside the first entry's stored data.
    inner = Entry("inner.txt", data=b"inner data")
    outer = Entry("outer.txt", data=local_header(inner) + inner.compressed)
    with open(path, "wb") as out:
        write_entry(out, outer)
        inner.offset = outer.offset + len(local_header(outer))
        write_directory(out, [outer, inner, exe()])


def overlap_shared(path):
    # Two central records for one local entry.
    entry = Entry("twice.txt", data=b"the same bytes")
    with open(path, "wb") as out:
        write_entry(out, entry)
        write_directory(out, [entry, entry])


def with_directory(path, entries, change):
    """Writes the entries, lets `change` alter the records, then writes the directory."""
    with open(path, "wb") as out:
        for entry in entries:
            write_entry(out, entry)
        change(entries)
        write_directory(out, entries, zip64=True)


def zip64_end_record(path, count, cd_offset):
    entry = Entry("a.txt", data=b"a")
    with open(path, "wb") as out:
        write_entry(out, entry)
        real_offset = out.tell()
        write_directory(out, [entry], zip64=True)
        cd_size = out.tell() - real_offset - 56 - 20 - 22
    data = bytearray(open(path, "rb").read())
    end = data.rfind(struct.pack("<I", 0x06064B50))
    struct.pack_into("<QQQQ", data, end + 24, count, count, cd_size,
                     real_offset if cd_offset is None else cd_offset)
    open(path, "wb").write(bytes(data))


def set_attr(name, value):
    def change(entries):
        setattr(entries[0], name, value)
    return change


NAME_LIMIT = 0xFFFF  # the name length field has 16 bits


def long_name(path, name, *more):
    write_zip(path, [Entry(name, data=b"x"), *more])


def many_entries(path, count=100_000):
    # Python's own writer switches to the ZIP64 end records past 65,535 entries.
    with zipfile.ZipFile(path, "w") as archive:
        for i in range(count - 1):
            archive.writestr(f"d{i // 1000:03}/f{i:06}.txt", b"")
        archive.writestr(EXE, b"#!/bin/sh\n")


def makers():
    def zip64(change):
        return lambda path: with_directory(path, [Entry("a.txt", data=b"abc")], change)
    return {
        "bomb.zip": bomb,
        "xz_huge_dictionary.zip": xz_huge_dictionary,
        "overlap_nested.zip": overlap_nested,
        "overlap_shared.zip": overlap_shared,
        "zip64_directory_outside.zip": lambda path: zip64_end_record(path, 1, HUGE),
        "zip64_count_huge.zip": lambda path: zip64_end_record(path, 1 << 40, None),
        "zip64_offset_huge.zip": zip64(set_attr("offset", HUGE)),
        "zip64_size_huge.zip": zip64(set_attr("size", (1 << 64) - 1)),
        "zip64_csize_huge.zip": zip64(set_attr("compressed_size", HUGE)),
        "long_name_file.zip": lambda path: long_name(path, b"n" * NAME_LIMIT),
        "long_name_dirs.zip": lambda path: long_name(path, (b"d/" * NAME_LIMIT)[:NAME_LIMIT - 1] + b"f"),
        "long_name_unsafe.zip": lambda path: long_name(path, b"../" + b"x" * (NAME_LIMIT - 3), exe()),
        "many_entries.zip": many_entries,
    }


def main(directory, names):
    """Makes the named archives in `directory` (all of them when no name is given)."""
    os.makedirs(directory, exist_ok=True)
    table = makers()
    for name in names or table:
        table[name](os.path.join(directory, name))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
