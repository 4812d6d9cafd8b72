"""Compares a rendered image with its reference: the share of pixels whose
colour differs by more than THRESHOLD in some channel must not exceed
SHARE. With KROKI_UPDATE_REFERENCE_IMAGES set the reference is replaced
by the rendered image instead (look at it before keeping it).

usage: compare_images.py RENDERED.png REFERENCE.png [THRESHOLD] [SHARE]
Prints the share and exits 1 when it is too large or the sizes differ.
"""
import os
import shutil
import sys

import numpy
from PIL import Image


def main(rendered, reference, threshold=64, share=0.01):
    if os.environ.get("KROKI_UPDATE_REFERENCE_IMAGES"):
        shutil.copyfile(rendered, reference)
        print(f"wrote {reference}")
        return 0
    a = numpy.asarray(Image.open(rendered).convert("RGB"), dtype=numpy.int16)
    b = numpy.asarray(Image.open(reference).convert("RGB"), dtype=numpy.int16)
    if a.shape != b.shape:
        print(f"sizes differ: {a.shape} against {b.shape}")
        return 1
    differing = float((numpy.abs(a - b).max(axis=2) > int(threshold)).mean())
    print(f"{differing:.4f} of the pixels differ")
    return 0 if differing <= float(share) else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
