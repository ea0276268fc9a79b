#!/usr/bin/env python3
"""Writes the expected pictures of the OpenGL ES 2 pixel tests (tests/renderer/OGLES2PixelTest.cpp,
tests/renderer/MarkerPixelTest.cpp, tests/renderer/LinePixelTest.cpp,
tests/renderer/PointPixelTest.cpp and tests/renderer/LinkPixelTest.cpp).

The colours are worked out here from the scene descriptions alone, without any renderer: pixel-aligned
rectangles filled by nearest-texel textures, an alpha test, blending with the usual source-alpha factors
and one flat triangle. Each description below mirrors the one in the test; change both together and run
this script again (python3 tests/data/gles/make_expected.py).

Coordinates are pixels from the bottom-left corner, as GL counts them; the PNG rows run top to bottom.
"""
import math
import os
import struct
import zlib

SIZE = 128
CLEAR = (0, 64, 128, 255)


def write_png(path, pixels):
    """pixels[y][x] = (r, g, b, a) with y from the bottom; written top row first."""
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in reversed(pixels))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def canvas():
    return [[CLEAR for _ in range(SIZE)] for _ in range(SIZE)]


def textured_rect(pixels, x0, y0, side, texels, columns, rows, alpha_test=False):
    """A square of `side` pixels sampling a columns x rows texture with nearest filtering; texels[j][i] with
    row j from the bottom. With the alpha test, texels of alpha 0.5 or less leave the pixel as it was."""
    for y in range(y0, y0 + side):
        for x in range(x0, x0 + side):
            i = (x - x0) * columns // side
            j = (y - y0) * rows // side
            texel = texels[j][i]
            if alpha_test and texel[3] / 255.0 <= 0.5:
                continue
            pixels[y][x] = texel


def blend(src, dst):
    """Source alpha, one minus source alpha, on all four channels, rounded to 8 bits."""
    a = src[3] / 255.0
    return tuple(int(round((s / 255.0 * a + d / 255.0 * (1.0 - a)) * 255.0)) for s, d in zip(src, dst))


def scene():
    pixels = canvas()
    # A: opaque 4 x 4 texture over [16, 80) x [16, 80).
    texels_a = [[(40 + 60 * i, 40 + 60 * j, 255 - 35 * (i + j), 255) for i in range(4)] for j in range(4)]
    textured_rect(pixels, 16, 16, 64, texels_a, 4, 4)
    # B: alpha-tested 2 x 2 texture over [48, 112) x [48, 112): yellow and magenta on one diagonal,
    # transparent on the other.
    clear_texel = (0, 0, 0, 0)
    texels_b = [[(255, 255, 0, 255), clear_texel], [clear_texel, (255, 0, 255, 255)]]
    textured_rect(pixels, 48, 48, 64, texels_b, 2, 2, alpha_test=True)
    # C: red at alpha 128 blended over [0, 64) x [64, 128).
    for y in range(64, 128):
        for x in range(0, 64):
            pixels[y][x] = blend((255, 0, 0, 128), pixels[y][x])
    # D: opaque green triangle (112, 0), (128, 0), (128, 16): pixel centres strictly below the hypotenuse.
    for y in range(0, 16):
        for x in range(112, 128):
            if y < x - 112:
                pixels[y][x] = (0, 255, 0, 255)
    return pixels


def npot():
    pixels = canvas()
    # A 5 x 3 RGB texture (15-byte rows) over [24, 104) x [40, 88): 16-pixel texels.
    texels = [[(50 * i, 120 * j, 255 - 40 * i - 30 * j, 255) for i in range(5)] for j in range(3)]
    for y in range(40, 88):
        for x in range(24, 104):
            pixels[y][x] = texels[(y - 40) // 16][(x - 24) // 16]
    return pixels


def smoothstep(u):
    return 3.0 * u * u - 2.0 * u * u * u


def markers():
    """Two marker quads and a translucent ribbon, drawn with the engine's own techniques under an orthographic
    camera whose scene units are pixels."""
    pixels = canvas()
    texels = [[(40 + 60 * i, 40 + 60 * j, 255 - 35 * (i + j), 255) for i in range(4)] for j in range(4)]
    # A: the whole 4 x 4 texture on a 64-unit quad centred on (48, 48), nearest texels.
    textured_rect(pixels, 16, 16, 64, texels, 4, 4)
    # B: the texture's upper right quarter (rectangle 0.5, 0.5, 0.5, 0.5) on a 32-unit quad centred on
    # (104, 32), tinted by the colour (1, 0.5, 0.25, 1).
    tint = (1.0, 0.5, 0.25, 1.0)
    for y in range(16, 48):
        for x in range(88, 120):
            texel = texels[2 + (y - 16) // 16][2 + (x - 88) // 16]
            pixels[y][x] = tuple(int(round(t * f)) for t, f in zip(texel, tint))
    # C: a ribbon 16 units wide along y = 64 from x = 8 to x = 120, sampled every 16 units along its path:
    # two samples, so positions and colours both follow the smoothstep of the distance. Vertex colours are
    # the blended colours in bytes (truncated); the rasteriser interpolates them across x, and the ribbon
    # blends over what is drawn (source alpha).
    start, end = (1.0, 0.8, 0.0, 1.0), (0.0, 0.2, 1.0, 0.4)
    xs, colours = [], []
    for k in range(8):
        weight = smoothstep(k * 16 / 112.0)
        xs.append(8 + 112 * weight)
        colours.append([int((a + (b - a) * weight) * 255) for a, b in zip(start, end)])
    for x in range(8, 120):
        centre = x + 0.5
        k = max(i for i in range(7) if xs[i] <= centre)
        f = (centre - xs[k]) / (xs[k + 1] - xs[k])
        src = [(colours[k][c] + (colours[k + 1][c] - colours[k][c]) * f) / 255.0 for c in range(4)]
        for y in range(56, 72):
            dst = pixels[y][x]
            a = src[3]
            pixels[y][x] = tuple(int(round((s * a + d / 255.0 * (1.0 - a)) * 255.0)) for s, d in zip(src, dst))
    return pixels


def to_byte(value):
    """A colour component as vertex colours store it: times 255, truncated, kept within the byte."""
    value *= 255.0
    return 0 if value <= 0.0 else (255 if value >= 255.0 else int(value))


def line_ribbon():
    """A ribbon line 24 wide from (24, 64) to (104, 64), orange to light blue, with round caps, as the line
    builder samples it (every unit along its two-sample path, keeping the samples whose colour has changed
    measurably since the last one kept), drawn opaque from straight above with one scene unit per pixel."""
    pixels = canvas()
    start, end = (1.0, 0.5, 0.0, 1.0), (0.0, 0.75, 1.0, 1.0)
    x0, x1, y, half = 24.0, 104.0, 64.0, 12.0
    length = x1 - x0

    def frame(distance):
        """Position along x and colour of the path at a distance: both follow the smoothstep of the way."""
        weight = smoothstep(distance / length)
        return x0 + length * weight, [a + (b - a) * weight for a, b in zip(start, end)]

    # The samples and which of them make a pair of vertices (width and direction never change here).
    count = int(length // 1.0)
    spacing = length / (count - 1)
    kept = [frame(0.0)]
    accumulated = 0.0
    for i in range(1, count - 1):
        x, colour = frame(i * spacing)
        last_x, last_colour = kept[-1]
        change = accumulated + sum((a - b) ** 2 for a, b in zip(colour, last_colour))
        if change < 1e-4 or (x - last_x) ** 2 <= 1e-4:
            accumulated = change
            continue
        accumulated = 0.0
        kept.append((x, colour))
    kept.append(frame(length))
    xs = [x for x, _ in kept]
    bytes_ = [[to_byte(c) for c in colour] for _, colour in kept]

    def inside_cap(px, py, centre_x, outward):
        """Inside the half sixteen-gon of the cap: the end's pair and eight pairs a sixteenth of a turn apart
        around the end, from its tip."""
        corners = []
        for step in range(8, -9, -1):
            angle = abs(step) * math.pi / 16
            corners.append((centre_x + outward * half * math.cos(angle), y + math.copysign(1, step) * half *
                            math.sin(angle) if step else y))
        # Convex, turning one way: inside when on the same side of every edge.
        signs = set()
        for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
            cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
            if cross != 0.0:
                signs.add(cross > 0.0)
        return len(signs) == 1

    for row in range(SIZE):
        for column in range(SIZE):
            px, py = column + 0.5, row + 0.5
            if abs(py - y) >= half:
                continue
            if x0 <= px <= x1:
                k = max(i for i in range(len(xs) - 1) if xs[i] <= px)
                f = (px - xs[k]) / (xs[k + 1] - xs[k])
                colour = [a + (b - a) * f for a, b in zip(bytes_[k], bytes_[k + 1])]
                pixels[row][column] = tuple(int(round(c)) for c in colour)
            elif px < x0 and inside_cap(px, py, x0, -1.0):
                pixels[row][column] = tuple(bytes_[0])
            elif px > x1 and inside_cap(px, py, x1, 1.0):
                pixels[row][column] = tuple(bytes_[-1])
    return pixels


def point():
    """A point's icon drawn by the engine's viewer: a 2 x 2 texture on a 32-unit quad whose bottom left corner
    stands on the point, at the centre of the surface, one unit per pixel; nearest texels. The point's label
    is not drawn here: the test blanks its rectangle out of the drawn picture."""
    pixels = canvas()
    texels = [[(200, 40, 40, 255), (40, 200, 40, 255)], [(40, 40, 200, 255), (220, 220, 60, 255)]]
    textured_rect(pixels, 64, 64, 32, texels, 2, 2)
    return pixels


def link_band():
    """A link 25 wide from (32, 32) to (96, 96), seen from straight above with one scene unit per pixel: its
    width lies along the camera's right vector (x), so the band is the parallelogram of the pixels whose x
    lies within 12.5 of y between the two ends. The colours, stored in bytes (truncated), run from the start
    to the end along y and blend over the clear colour with their own alpha."""
    pixels = canvas()
    start = [to_byte(c) for c in (1.0, 0.5, 0.0, 1.0)]
    end = [to_byte(c) for c in (0.0, 0.75, 1.0, 0.5)]
    for row in range(SIZE):
        for column in range(SIZE):
            px, py = column + 0.5, row + 0.5
            if not (32.0 < py < 96.0 and abs(px - py) < 12.5):
                continue
            f = (py - 32.0) / 64.0
            src = [(a + (b - a) * f) / 255.0 for a, b in zip(start, end)]
            alpha = src[3]
            pixels[row][column] = tuple(int(round((s * alpha + d / 255.0 * (1.0 - alpha)) * 255.0))
                                        for s, d in zip(src, pixels[row][column]))
    return pixels


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "scene.png"), scene())
    write_png(os.path.join(here, "npot-rgb.png"), npot())
    write_png(os.path.join(here, "markers.png"), markers())
    write_png(os.path.join(here, "line-ribbon.png"), line_ribbon())
    write_png(os.path.join(here, "point.png"), point())
    write_png(os.path.join(here, "link-band.png"), link_band())
