#!/usr/bin/env python3
"""vazarc against the 7z command: the same formats and settings, side by side.

Run by hand (not by CI) after building vazarc:

    bench/vazarc-vs-7z/run.py [--vazarc build/vazarc/vazarc] [--work /tmp/vazarc-bench]
                              [--runs 3] [--large-mib 128] [--skip-scaling]

Each row runs both programs alternately (the first one changes with every run), --runs times,
and keeps the median wall time and the median peak memory (GNU time's maximum resident set
size). The results go to results.json and results.md in the work folder, and the chart to
bench/vazarc-vs-7z/chart.png; bench/README.md holds the figures of the last recorded run.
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

# Format, archive extension, the settings both programs get.
FORMATS = [
    ("zip", "zip", ["-mx=7"]),
    ("7z", "7z", ["-mx=6"]),
    ("tar", "tar", []),
]


def run_measured(argv, cwd):
    """Wall seconds and peak resident memory (KiB) of one run; output is thrown away."""
    start = time.perf_counter()
    proc = subprocess.run([GNU_TIME, "-f", "%M", "-o", "/dev/stderr"] + argv, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed ({proc.returncode}): {proc.stderr[-500:]}")
    peak = int(proc.stderr.strip().splitlines()[-1])
    return wall, peak


def make_corpus(work, kind, name, amount):
    root = os.path.join(work, name)
    if not os.path.isdir(root):
        subprocess.run([sys.executable, MAKE_CORPUS, kind, root, str(amount)], check=True)
    return root


class Bench:
    def __init__(self, args):
        self.vazarc = os.path.abspath(args.vazarc)
        self.work = args.work
        self.runs = args.runs
        self.only = args.only
        self.rows = []

    def compare(self, label, commands, prepare=None, cwd=None):
        """commands: {"vazarc": argv, "7z": argv}; prepare(tool) runs before every run, untimed.
        A row against another program names it instead of "7z" (its figures go in the 7z
        columns, its name in "peer"). None when --only leaves the row out."""
        if self.only and not any(part in label for part in self.only.split(",")):
            return None
        cwd = cwd or self.work
        samples = {tool: [] for tool in commands}
        order = list(commands)
        for run in range(self.runs):
            for tool in (order if run % 2 == 0 else order[::-1]):
                if prepare:
                    prepare(tool)
                samples[tool].append(run_measured(commands[tool], cwd))
        row = {"row": label}
        for tool, values in samples.items():
            column = tool if tool == "vazarc" else "7z"
            if column != tool:
                row["peer"] = tool
            row[column + "_s"] = statistics.median(v[0] for v in values)
            row[column + "_kib"] = statistics.median(v[1] for v in values)
        row["time_ratio"] = row["vazarc_s"] / row["7z_s"]
        row["mem_ratio"] = row["vazarc_kib"] / row["7z_kib"]
        self.rows.append(row)
        print(f"{label:34s} vazarc {row['vazarc_s']:8.3f} s {row['vazarc_kib'] / 1024:8.1f} MiB | "
              f"7z {row['7z_s']:8.3f} s {row['7z_kib'] / 1024:8.1f} MiB | "
              f"time x{row['time_ratio']:.3f} mem x{row['mem_ratio']:.2f}", flush=True)
        return row


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def format_rows(bench, corpus_name):
    w = bench.work
    for fmt, ext, settings in FORMATS:
        mine = os.path.join(w, f"{corpus_name}-vazarc.{ext}")
        theirs = os.path.join(w, f"{corpus_name}-7z.{ext}")
        bench.compare(f"create {fmt} {' '.join(settings)} ({corpus_name})".replace("  ", " "),
                      {"vazarc": [bench.vazarc, "a", "-bsp0"] + settings + [mine, corpus_name],
                       "7z": ["7z", "a", "-bsp0", "-t" + fmt] + settings + [theirs, corpus_name]},
                      prepare=lambda tool: remove(mine if tool == "vazarc" else theirs))
        # Every reading row reads the archive the 7z command wrote (made here, untimed, when the
        # create row was left out).
        if not os.path.exists(theirs):
            subprocess.run(["7z", "a", "-bsp0", "-t" + fmt] + settings + [theirs, corpus_name], cwd=w,
                           stdout=subprocess.DEVNULL, check=True)
        out = os.path.join(w, "out")
        bench.compare(f"extract {fmt} ({corpus_name})",
                      {"vazarc": [bench.vazarc, "x", "-bsp0", "-y", "-o" + out, theirs],
                       "7z": ["7z", "x", "-bsp0", "-y", "-o" + out, theirs]},
                      prepare=lambda tool: remove(out))
        # The same again over the files the last run left: every one is replaced.
        bench.compare(f"re-extract {fmt} -y ({corpus_name})",
                      {"vazarc": [bench.vazarc, "x", "-bsp0", "-y", "-o" + out, theirs],
                       "7z": ["7z", "x", "-bsp0", "-y", "-o" + out, theirs]})
        remove(out)
        bench.compare(f"list {fmt} ({corpus_name})",
                      {"vazarc": [bench.vazarc, "l", theirs], "7z": ["7z", "l", theirs]})
        bench.compare(f"test {fmt} ({corpus_name})",
                      {"vazarc": [bench.vazarc, "t", "-bsp0", theirs], "7z": ["7z", "t", "-bsp0", theirs]})
        remove(mine)


def detection(bench):
    """Listing a one-item archive: the name tells the type, only the content does, or no
    signature does (the classes that need none are tried). Opening by content may add at most
    5 % to the 7z command's listing."""
    w = bench.work
    src = os.path.join(w, "one.txt")
    with open(src, "w") as f:
        f.write("one line of text\n" * 1000)
    one = os.path.join(w, "one.zip")
    if not os.path.exists(one):
        subprocess.run(["7z", "a", "-bsp0", "-tzip", one, src], stdout=subprocess.DEVNULL, check=True)
    misnamed = os.path.join(w, "one-zip.bin")
    shutil.copyfile(one, misnamed)
    lzma = os.path.join(w, "one-lzma.dat")
    if not os.path.exists(lzma):
        with open(lzma, "wb") as f:
            subprocess.run(["lzma", "-c", src], stdout=f, check=True)
    for label, archive in (("by name", one), ("by signature", misnamed), ("without signature", lzma)):
        bench.compare(f"open one-item archive {label}",
                      {"vazarc": [bench.vazarc, "l", archive], "7z": ["7z", "l", archive]})


def compressed_tars(bench, corpus_name):
    """A compressed tar written in one step, against GNU tar at the same level (-mx=6 and GNU
    gzip's default level 6), and a .tar.xz read in one step against the pipelines that decode
    and unpack it (vazarc reads the tar in one pass as it is decoded)."""
    w = bench.work
    mine = os.path.join(w, f"{corpus_name}-vazarc.tar.gz")
    theirs = os.path.join(w, f"{corpus_name}-tar.tar.gz")
    # The library's Deflate has no level that compresses as gzip -6 does: -mx=6 packs tighter
    # and slower, -mx=4 and below looser and faster; both rows, with the sizes beside.
    for level in ("-mx=6", "-mx=4"):
        row = bench.compare(f"create tar.gz {level} ({corpus_name}) against tar czf",
                            {"vazarc": [bench.vazarc, "a", "-bsp0", level, mine, corpus_name],
                             "tar czf": ["tar", "czf", theirs, corpus_name]},
                            prepare=lambda tool: remove(mine if tool == "vazarc" else theirs))
        if row:
            row["size_ratio"] = os.path.getsize(mine) / os.path.getsize(theirs)
            print(f"{'':34s} size x{row['size_ratio']:.4f} of gzip -6's", flush=True)
        remove(mine)
    # Extraction of a .tar.xz that GNU tar wrote, against the two pipelines that do the same.
    txz = os.path.join(w, f"{corpus_name}-tar.tar.xz")
    if not os.path.exists(txz):
        subprocess.run(["tar", "cJf", txz, corpus_name], cwd=w, check=True)
    out = os.path.join(w, "out")
    for peer, line in (("xz -dc | tar x", f"xz -dc '{txz}' | tar x -C '{out}'"),
                       ("7z x -so | 7z x -si -ttar", f"7z x -so '{txz}' | 7z x -si -ttar -bsp0 -bso0 -y -o'{out}'")):
        bench.compare(f"extract tar.xz ({corpus_name}) against {peer}",
                      {"vazarc": [bench.vazarc, "x", "-bsp0", "-y", "-o" + out, txz],
                       peer: ["sh", "-c", f"mkdir -p '{out}' && {line}"]},
                      prepare=lambda tool: remove(out))
    remove(out)
    remove(theirs)


def scaling(bench):
    """Add and list of 10,000 and 100,000 small files: cost per item should stay flat."""
    results = []
    for count in (10000, 100000):
        name = f"small{count}"
        make_corpus(bench.work, "small", name, count)
        mine = os.path.join(bench.work, f"{name}-vazarc.tar")
        theirs = os.path.join(bench.work, f"{name}-7z.tar")
        add = bench.compare(f"scaling: add tar ({count} items)",
                            {"vazarc": [bench.vazarc, "a", "-bsp0", mine, name],
                             "7z": ["7z", "a", "-bsp0", "-ttar", theirs, name]},
                            prepare=lambda tool: remove(mine if tool == "vazarc" else theirs))
        lst = bench.compare(f"scaling: list tar ({count} items)",
                            {"vazarc": [bench.vazarc, "l", theirs], "7z": ["7z", "l", theirs]})
        results.append((count, add, lst))
    (_, add10, list10), (_, add100, list100) = results
    if None in (add10, list10, add100, list100):
        return None
    return {
        "add_vazarc": add100["vazarc_s"] / add10["vazarc_s"], "add_7z": add100["7z_s"] / add10["7z_s"],
        "list_vazarc": list100["vazarc_s"] / list10["vazarc_s"], "list_7z": list100["7z_s"] / list10["7z_s"],
    }


def write_markdown(rows, scale, path, before=None):
    """before: the rows of an earlier results.json, shown beside the new ratios."""
    earlier = {r["row"]: r for r in (before or [])}
    extra = " time ratio before | memory ratio before |" if earlier else ""
    lines = ["| row | vazarc s | 7z s | time ratio | vazarc MiB | 7z MiB | memory ratio |" + extra + " target |",
             "|---|---:|---:|---:|---:|---:|---:|" + ("---:|---:|" if earlier else "") + "---|"]
    for r in rows:
        ok = r["time_ratio"] <= 1.05 and r["mem_ratio"] <= 1.5
        old = earlier.get(r["row"])
        was = (f" {old['time_ratio']:.3f} | {old['mem_ratio']:.2f} |" if old else " | |") if earlier else ""
        label = (r["row"] if "peer" not in r else r["row"] + " (7z columns: " + r["peer"] + ")").replace("|", "\\|")
        lines.append(f"| {label} | {r['vazarc_s']:.3f} | {r['7z_s']:.3f} | {r['time_ratio']:.3f} | "
                     f"{r['vazarc_kib'] / 1024:.1f} | {r['7z_kib'] / 1024:.1f} | {r['mem_ratio']:.2f} |{was} "
                     f"{'met' if ok else 'MISSED'} |")
    if scale:
        lines += ["", "| scaling 10,000 -> 100,000 items | vazarc | 7z | target |", "|---|---:|---:|---|"]
        for op in ("add", "list"):
            v = scale[op + "_vazarc"]
            lines.append(f"| {op} | x{v:.2f} | x{scale[op + '_7z']:.2f} | {'met' if v <= 12 else 'MISSED'} |")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return "\n".join(lines)


def write_chart(rows, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is missing (apt-get install python3-matplotlib); no chart", file=sys.stderr)
        return
    labels = [r["row"] for r in rows]
    fig, axes = plt.subplots(1, 2, figsize=(13, 0.32 * len(rows) + 1.8), sharey=True)
    for ax, key, limit, title in ((axes[0], "time_ratio", 1.05, "wall time, vazarc / 7z"),
                                  (axes[1], "mem_ratio", 1.5, "peak memory, vazarc / 7z")):
        values = [r[key] for r in rows]
        colors = ["tab:green" if v <= limit else "tab:red" for v in values]
        ax.barh(range(len(rows)), values, color=colors)
        ax.axvline(1.0, color="black", linewidth=0.8)
        ax.axvline(limit, color="tab:red", linestyle="--", linewidth=0.8)
        ax.set_title(title)
        ax.set_xlabel(f"ratio (target <= {limit})")
    axes[0].set_yticks(range(len(rows)))
    axes[0].set_yticklabels(labels, fontsize=8)
    axes[0].invert_yaxis()
    fig.suptitle(f"vazarc against 7z, {os.cpu_count()} cores")
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    print("chart:", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vazarc", default=os.path.join(TOP, "build", "vazarc", "vazarc"))
    parser.add_argument("--work", default="/tmp/vazarc-bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--small", type=int, default=20000)
    parser.add_argument("--large-mib", type=int, default=128)
    parser.add_argument("--skip-scaling", action="store_true")
    parser.add_argument("--only", default="", help="comma-separated parts of row names: run only those rows")
    parser.add_argument("--before", help="an earlier results.json whose ratios are shown beside the new ones")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    make_corpus(args.work, "small", "small", args.small)
    make_corpus(args.work, "large", "large", args.large_mib)
    bench = Bench(args)
    print(f"{os.cpu_count()} cores; {args.runs} runs per row, median")
    for corpus in ("small", "large"):
        format_rows(bench, corpus)
        compressed_tars(bench, corpus)
    detection(bench)
    scale = None if args.skip_scaling or (args.only and "scaling" not in args.only) else scaling(bench)

    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump({"cores": os.cpu_count(), "runs": args.runs, "rows": bench.rows, "scaling": scale}, f, indent=1)
    before = json.load(open(args.before))["rows"] if args.before else None
    print(write_markdown(bench.rows, scale, os.path.join(args.work, "results.md"), before))
    if not args.only:
        write_chart([r for r in bench.rows if not r["row"].startswith("scaling")], os.path.join(HERE, "chart.png"))


if __name__ == "__main__":
    main()
