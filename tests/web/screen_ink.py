"""How the lesson's picture shows on a screenshot of the page: the ink each
thin line of the picture gives the screen, against the ink it has, so that
lines drawn alike look alike at any scale; and whether each screen pixel
shows one picture pixel, as at a whole scale."""

import math

PICTURE_WIDTH, PICTURE_HEIGHT = 828, 657


def _ink(rgb, i):
    """How far a pixel is from white, over its three channels."""
    return 765 - rgb[i] - rgb[i + 1] - rgb[i + 2]


def thin_lines(picture, width=PICTURE_WIDTH, height=PICTURE_HEIGHT, shortest=6):
    """The picture's lines one pixel thick: runs of at least SHORTEST drawn
    pixels along a row (or down a column) with white on both sides all
    along (their ends may meet other lines). Each as (across, first, last,
    at, inks): ACROSS true for a run along row AT from column FIRST to LAST,
    INKS the ink of each of its pixels."""
    drawn = bytearray(1 if _ink(picture, i) else 0 for i in range(0, width * height * 3, 3))
    lines = []
    for across in (True, False):
        length, count = (width, height) if across else (height, width)

        def line(k):
            return drawn[k * width:(k + 1) * width] if across else drawn[k::width]

        for at in range(1, count - 1):
            before, here, after = line(at - 1), line(at), line(at + 1)
            i = 0
            while i < length:
                if not here[i] or before[i] or after[i]:
                    i += 1
                    continue
                j = i
                while j + 1 < length and here[j + 1] and not before[j + 1] and not after[j + 1]:
                    j += 1
                if j - i + 1 >= shortest:
                    inks = [_ink(picture, ((at * width + k) if across else (k * width + at)) * 3)
                            for k in range(i, j + 1)]
                    lines.append((across, i, j, at, inks))
                i = j + 1
    return lines


def line_shares(shot, shot_width, picture, box, lines=None):
    """For each thin line of PICTURE, shown at BOX (left, top, width, height,
    in the screenshot's pixels) of the screenshot SHOT: the ink the screen
    shows about the line, along all of it but its end pixels (where it may
    meet another line), over the ink that part has times the screen's
    share of each picture pixel. 1 where every picture pixel covers the
    same share of the screen; nearest-neighbour at a scale that is not whole
    gives some lines one screen pixel's thickness and others two."""
    left, top, width, height = box
    fx, fy = width / PICTURE_WIDTH, height / PICTURE_HEIGHT
    shares = []
    for across, first, last, at, inks in (lines if lines is not None else thin_lines(picture)):
        start, scale, side_start, side_scale = (left, fx, top, fy) if across else (top, fy, left, fx)
        # Along: the screen pixels wholly over the line's inner pixels; across
        # it: those wholly within the line and the white on its two sides.
        along = (math.ceil(start + (first + 1) * scale), math.floor(start + last * scale))
        side = (math.ceil(side_start + (at - 1) * side_scale), math.floor(side_start + (at + 2) * side_scale))
        xs, ys = (along, side) if across else (side, along)
        shown = 0
        for y in range(*ys):
            row = y * shot_width * 3
            shown += sum(_ink(shot, row + x * 3) for x in range(*xs))
        # What the line's pixels give that stretch at an even share.
        expected = 0
        for k, ink in zip(range(first, last + 1), inks):
            overlap = min(along[1], start + (k + 1) * scale) - max(along[0], start + k * scale)
            if overlap > 0:
                expected += ink * overlap * side_scale
        if expected > 0:
            shares.append(((across, first, last, at), shown / expected))
    return shares


def uneven_lines(shot, shot_width, picture, box, tolerance=0.04):
    """The thin lines whose share (line_shares) is off 1 by more than
    TOLERANCE, the worst first, and how many lines were measured."""
    shares = line_shares(shot, shot_width, picture, box)
    off = sorted((s for s in shares if abs(s[1] - 1) > tolerance), key=lambda s: -abs(s[1] - 1))
    return off, len(shares)


def not_nearest(shot, shot_width, picture, box, step=2):
    """Screen pixels inside BOX (every STEP-th, one in from its edges) whose
    colour is not that of the picture pixel under them, nor of its
    neighbour where the pixel's centre is near a border: none at a whole
    scale, where each screen pixel shows one picture pixel."""
    left, top, w, h = box
    scale_x, scale_y = w / PICTURE_WIDTH, h / PICTURE_HEIGHT
    bad = []
    for y in range(int(top) + 1, int(top + h) - 1, step):
        py = (y + 0.5 - top) / scale_y
        for x in range(int(left) + 1, int(left + w) - 1, step):
            px = (x + 0.5 - left) / scale_x
            colour = shot[(y * shot_width + x) * 3:(y * shot_width + x) * 3 + 3]
            near = set()
            for cy in {int(py - 0.5 / scale_y), int(py), int(py + 0.5 / scale_y)}:
                for cx in {int(px - 0.5 / scale_x), int(px), int(px + 0.5 / scale_x)}:
                    if 0 <= cx < PICTURE_WIDTH and 0 <= cy < PICTURE_HEIGHT:
                        i = (cy * PICTURE_WIDTH + cx) * 3
                        near.add(picture[i:i + 3])
            if colour not in near:
                bad.append((x, y, colour.hex()))
    return bad
