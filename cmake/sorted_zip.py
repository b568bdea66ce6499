#!/usr/bin/env python3
"""Writes a ZIP again, the same every time: its members in sorted order, each stamped with the
release's time (SOURCE_DATE_EPOCH) and no other. cpack adds the files in the order the file system
lists them and records each file's access and change times, which differ from run to run.

Usage: sorted_zip.py ZIP SOURCE_DATE_EPOCH"""
import sys
import time
import zipfile


def rewrite_sorted(path, epoch):
    # A ZIP member's DOS time has no time zone: the release's time in UTC, on every machine.
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # DOS times start in 1980
    with zipfile.ZipFile(path) as original:
        members = sorted(original.infolist(), key=lambda member: member.filename)
        contents = [(member, original.read(member)) for member in members]
    with zipfile.ZipFile(path, "w") as rewritten:
        for member, data in contents:
            info = zipfile.ZipInfo(member.filename, date_time=stamp)
            info.external_attr = member.external_attr
            info.create_system = 3  # the permissions above are Unix ones
            info.compress_type = zipfile.ZIP_STORED if member.is_dir() else zipfile.ZIP_DEFLATED
            rewritten.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        sys.exit("usage: sorted_zip.py ZIP SOURCE_DATE_EPOCH")
    rewrite_sorted(sys.argv[1], int(sys.argv[2]))
