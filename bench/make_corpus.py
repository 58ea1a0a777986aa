#!/usr/bin/env python3
"""Builds the benchmark's input trees, the same bytes on every run.

  make_corpus.py small ROOT COUNT   COUNT text files of 50 to 600 words, 50 x 20 folders
  make_corpus.py large ROOT MIB     text.bin (rotated text, compresses well) and random.bin
                                    (incompressible), MIB/2 MiB each
  make_corpus.py tiny ROOT COUNT    COUNT files of a few bytes each, 100 x 100 folders (for
                                    the 1,000,000-item scaling: the count, not the bytes)
  make_corpus.py texts ROOT COUNT   COUNT files of 64 MiB rotated text, each rotated its own way
"""
import os
import random
import string
import sys

WORDS_IN_VOCABULARY = 4000


def make_vocabulary(rng):
    letters = string.ascii_lowercase
    return ["".join(rng.choices(letters, k=rng.randint(2, 9))) for _ in range(WORDS_IN_VOCABULARY)]


def small_tree(root, count, seed=1):
    rng = random.Random(seed)
    vocabulary = make_vocabulary(rng)
    for index in range(count):
        # 50 top folders of 20 subfolders each, files spread evenly over them.
        folder = os.path.join(root, "d%02d" % (index % 50), "s%02d" % ((index // 50) % 20))
        os.makedirs(folder, exist_ok=True)
        text = " ".join(rng.choices(vocabulary, k=rng.randint(50, 600)))
        with open(os.path.join(folder, "f%06d.txt" % index), "w") as out:
            out.write(text)


def tiny_tree(root, count):
    for index in range(count):
        folder = os.path.join(root, "d%02d" % (index % 100), "s%02d" % ((index // 100) % 100))
        if index < 10000:
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "f%07d" % index), "w") as out:
            out.write("%d\n" % index)


def large_tree(root, mib, seed=2):
    rng = random.Random(seed)
    os.makedirs(root, exist_ok=True)
    half = max(mib // 2, 1)
    block = " ".join(rng.choices(make_vocabulary(rng), k=200000)).encode()[: 1 << 20]
    with open(os.path.join(root, "text.bin"), "wb") as out:
        # Each MiB is the previous one rotated by a byte: compressible, yet not one block repeated.
        for shift in range(half):
            out.write(block[shift:] + block[:shift])
    with open(os.path.join(root, "random.bin"), "wb") as out:
        for _ in range(half):
            out.write(rng.randbytes(1 << 20))


def text_files(root, count, seed=3):
    rng = random.Random(seed)
    os.makedirs(root, exist_ok=True)
    block = " ".join(rng.choices(make_vocabulary(rng), k=200000)).encode()[: 1 << 20]
    for index in range(count):
        with open(os.path.join(root, "text%02d.txt" % index), "wb") as out:
            for shift in range(64):
                turn = (shift * 7 + index * 131) % len(block)
                out.write(block[turn:] + block[:turn])


def main(argv):
    kinds = {"small": small_tree, "large": large_tree, "texts": text_files, "tiny": tiny_tree}
    if len(argv) != 4 or argv[1] not in kinds:
        sys.exit(__doc__)
    kind, root, amount = argv[1], argv[2], int(argv[3])
    kinds[kind](root, amount)


if __name__ == "__main__":
    main(sys.argv)
