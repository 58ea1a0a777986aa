#!/usr/bin/env python3
"""Extraction and test on several handlers: vazarc at 1, 2, 4, 8 workers and all cores against
the 7z command (and unzip for zip), on archives the 7z command wrote.

Run by hand (not by CI) after building vazarc:

    bench/vazarc-vs-7z/parallel.py [--vazarc build/vazarc/vazarc] [--work /tmp/vazarc-bench]
                                   [--runs 5] [--only "zip small,7z blocks"]

Archives: a zip of 20,000 small files, a zip of 8 files of 64 MiB text, a 7z -ms=off of the
20,000 files (each its own block) and a 7z of them in 100 blocks (-ms=200f). Each row runs
every program in turn, the order reversed on every other run, --runs times, and keeps the
median wall time, the spread (fastest and slowest run) and the median peak memory (GNU time's
maximum resident set size). Extraction goes to a fresh folder on the same disk, removed
untimed between runs; once per archive the trees vazarc and 7z made are compared (names,
bytes, modes). Results: parallel.json and parallel.md in the work folder.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
MAKE_CORPUS = os.path.join(TOP, "bench", "make_corpus.py")
GNU_TIME = "/usr/bin/time"
CORES = os.cpu_count() or 1


def measured(argv, cwd):
    start = time.perf_counter()
    proc = subprocess.run([GNU_TIME, "-f", "%M", "-o", "/dev/stderr"] + argv, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed ({proc.returncode}): {proc.stderr[-500:]}")
    return wall, int(proc.stderr.strip().splitlines()[-1])


def tree(root):
    """Relative path -> (mode, size, bytes digest) of everything below root."""
    import hashlib
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            digest = ""
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
            found[os.path.relpath(path, root)] = (st.st_mode, st.st_size, digest)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vazarc", default=os.path.join(TOP, "build", "vazarc", "vazarc"))
    parser.add_argument("--work", default="/tmp/vazarc-bench")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    vazarc = os.path.abspath(args.vazarc)
    work = args.work
    os.makedirs(work, exist_ok=True)

    small = os.path.join(work, "small")
    if not os.path.isdir(small):
        subprocess.run([sys.executable, MAKE_CORPUS, "small", small, "20000"], check=True)
    texts = os.path.join(work, "texts8")
    if not os.path.isdir(texts):
        subprocess.run([sys.executable, MAKE_CORPUS, "texts", texts, "8"], check=True)
    archives = [
        ("zip small", small, "p-small.zip", ["-tzip"]),
        ("zip large", texts, "p-large.zip", ["-tzip"]),
        ("7z off", small, "p-small-off.7z", ["-t7z", "-ms=off"]),
        ("7z blocks", small, "p-small-100.7z", ["-t7z", "-ms=200f"]),
    ]
    workers = sorted({1, 2, 4, 8, CORES})
    rows = []
    for label, source, name, switches in archives:
        if args.only and not any(part in label for part in args.only.split(",")):
            continue
        archive = os.path.join(work, name)
        if not os.path.exists(archive):
            subprocess.run(["7z", "a", "-bd", *switches, archive, "."], cwd=source, check=True,
                           stdout=subprocess.DEVNULL)
        out = os.path.join(work, "p-out")
        for op in ("x", "t"):
            commands = {f"vazarc -mmt={n}" if n != CORES else f"vazarc -mmt={n} (all cores)":
                        [vazarc, op, "-y", f"-mmt={n}", *([f"-o{out}"] if op == "x" else []), archive]
                        for n in workers}
            commands["vazarc (default)"] = [vazarc, op, "-y", *([f"-o{out}"] if op == "x" else []), archive]
            commands["7z"] = ["7z", op, "-y", *([f"-o{out}"] if op == "x" else []), archive]
            if name.endswith(".zip"):
                commands["unzip"] = (["unzip", "-qq", "-o", "-d", out, archive] if op == "x"
                                     else ["unzip", "-tqq", archive])
            if op == "x":
                # The same files, bytes and modes from vazarc's default as from 7z.
                trees = {}
                for tool in ("vazarc (default)", "7z"):
                    shutil.rmtree(out, ignore_errors=True)
                    subprocess.run(commands[tool], cwd=work, check=True, stdout=subprocess.DEVNULL)
                    trees[tool] = tree(out)
                same = trees["vazarc (default)"] == trees["7z"]
            samples = {tool: [] for tool in commands}
            order = list(commands)
            for run in range(args.runs):
                for tool in (order if run % 2 == 0 else order[::-1]):
                    shutil.rmtree(out, ignore_errors=True)
                    samples[tool].append(measured(commands[tool], work))
            shutil.rmtree(out, ignore_errors=True)
            seven = statistics.median(w for w, _ in samples["7z"])
            for tool, values in samples.items():
                walls = [w for w, _ in values]
                row = {"row": f"{'extract' if op == 'x' else 'test'} {label}", "program": tool,
                       "median_s": statistics.median(walls), "min_s": min(walls), "max_s": max(walls),
                       "peak_mib": statistics.median(m for _, m in values) / 1024,
                       "vs_7z": seven / statistics.median(walls)}
                if op == "x":
                    row["same_as_7z"] = same
                rows.append(row)
                print(f"{row['row']:<22} {tool:<28} {row['median_s']:7.3f} s "
                      f"({row['min_s']:.3f}-{row['max_s']:.3f}) {row['peak_mib']:7.1f} MiB "
                      f"x{row['vs_7z']:.2f} vs 7z", flush=True)

    with open(os.path.join(work, "parallel.json"), "w") as f:
        json.dump({"cores": CORES, "runs": args.runs, "rows": rows}, f, indent=1)
    with open(os.path.join(work, "parallel.md"), "w") as f:
        f.write(f"{CORES} cores, {args.runs} runs per program, median (fastest-slowest)\n\n")
        f.write("| row | program | s | spread s | MiB | faster than 7z |\n|---|---|---:|---|---:|---:|\n")
        for r in rows:
            f.write(f"| {r['row']} | {r['program']} | {r['median_s']:.3f} | {r['min_s']:.3f}-{r['max_s']:.3f} "
                    f"| {r['peak_mib']:.1f} | x{r['vs_7z']:.2f} |\n")


if __name__ == "__main__":
    main()
