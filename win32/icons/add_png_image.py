"""Writes an .ico file holding every image of another one and, after them, one PNG image as it
stands (a PNG-compressed entry, as Windows takes a 256-pixel image).

Usage: add_png_image.py ICO PNG OUT
"""
import struct
import sys


def main(ico_path, png_path, out_path):
    with open(ico_path, "rb") as f:
        ico = f.read()
    with open(png_path, "rb") as f:
        png = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1:
        sys.exit(f"{ico_path}: not an icon file")
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        sys.exit(f"{png_path}: not a PNG image")
    width, height = struct.unpack_from(">II", png, 16)
    if width > 256 or height > 256:
        sys.exit(f"{png_path}: an icon image has at most 256 x 256 pixels")

    # Each directory entry: width, height, colours, reserved, planes, bits per pixel, the
    # image's size and its offset from the start of the file.
    entries = [list(struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)) for i in range(count)]
    images = [ico[offset : offset + size] for *_, size, offset in entries]
    entries.append([width % 256, height % 256, 0, 0, 1, 32, len(png), 0])  # 256 is written 0
    images.append(png)
    offset = 6 + 16 * len(entries)
    for entry, image in zip(entries, images):
        entry[7] = offset
        offset += len(image)

    with open(out_path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(entries)))
        for entry in entries:
            f.write(struct.pack("<BBBBHHII", *entry))
        for image in images:
            f.write(image)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    main(*sys.argv[1:])
