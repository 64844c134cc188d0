#!/usr/bin/env python3
"""Writes a course-like expansion archive.

make-archive.py course PATH: per activity folder a module text file (deflated), incompressible
pictures (stored) and short sounds (deflated), about 300 MB unpacked in 6000 files.
make-archive.py media PATH: the level media, large pictures and sounds (stored, as they do not
compress), about 430 MB unpacked in 48 files.
make-archive.py bomb PATH: about 1 MB that unpacks to 1 GB, one entry of zeros."""
import os
import sys
import zipfile

FOLDERS = 400
PICTURES = 8
PICTURE_BYTES = 80_000
SOUNDS = 4
SOUND_BYTES = 24_000
# Sounds compress to about half: four random bits in each byte.
NIBBLES = bytes(b & 0x0F for b in range(256))

LEVELS = 6
MEDIA_PER_LEVEL = 4
MEDIA_PICTURE_BYTES = 12_000_000
MEDIA_SOUND_BYTES = 6_000_000

BOMB_BYTES = 1_000_000_000


def module_text(folder):
    lines = [f'{{"name": "mcPart_{i}", "frame": {i % 12 + 1}, "folder": "{folder}"}},'
             for i in range(600)]
    return ('{"version": 1, "elements": [\n' + "\n".join(lines) + "\n]}\n").encode()


def course(path):
    with zipfile.ZipFile(path, "w") as archive:
        for f in range(FOLDERS):
            folder = f"Level{f // 40 + 1}/Unit{f // 4 + 1}_Activity{f % 4 + 1}"
            archive.writestr(folder + "/", b"")
            archive.writestr(f"{folder}/module.json", module_text(folder),
                             compress_type=zipfile.ZIP_DEFLATED)
            for p in range(PICTURES):
                archive.writestr(f"{folder}/picture_{p}.png", os.urandom(PICTURE_BYTES),
                                 compress_type=zipfile.ZIP_STORED)
            for s in range(SOUNDS):
                archive.writestr(f"{folder}/sound_{s}.mp3",
                                 os.urandom(SOUND_BYTES).translate(NIBBLES),
                                 compress_type=zipfile.ZIP_DEFLATED)


def media(path):
    with zipfile.ZipFile(path, "w") as archive:
        for level in range(1, LEVELS + 1):
            for m in range(MEDIA_PER_LEVEL):
                archive.writestr(f"Level{level}/picture_{m}.png", os.urandom(MEDIA_PICTURE_BYTES),
                                 compress_type=zipfile.ZIP_STORED)
                archive.writestr(f"Level{level}/sound_{m}.mp3", os.urandom(MEDIA_SOUND_BYTES),
                                 compress_type=zipfile.ZIP_STORED)


def bomb(path):
    info = zipfile.ZipInfo("video.flv")
    info.compress_type = zipfile.ZIP_DEFLATED
    info.file_size = BOMB_BYTES
    with zipfile.ZipFile(path, "w") as archive, archive.open(info, "w") as entry:
        zeros = bytes(1 << 20)
        for _ in range(BOMB_BYTES // len(zeros)):
            entry.write(zeros)
        entry.write(bytes(BOMB_BYTES % len(zeros)))


if __name__ == "__main__":
    {"course": course, "media": media, "bomb": bomb}[sys.argv[1]](sys.argv[2])
