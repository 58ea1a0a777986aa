#!/usr/bin/env python3
"""vazarc against the 7z command: the same formats and settings, side by side.

Run by hand (not by CI) after building vazarc:

    bench/vazarc-vs-7z/run.py [--vazarc build/vazarc/vazarc] [--work /tmp/vazarc-bench]
                              [--runs 3] [--large-mib 128] [--skip-scaling]

Each row runs vazarc, the 7z command and the row's other peers (GNU tar, bsdtar, unzip, gzip,
pigz) in turn (the order turns with every run), --runs times, and keeps the median wall time
with its spread and the median peak memory (GNU time's maximum resident set size). The results go to results.json and results.md in the work folder, and the chart to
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

    def compare(self, label, commands, prepare=None, cwd=None, peers=None, sizes=None):
        """commands: {"vazarc": argv, "7z": argv}; prepare(tool) runs before every run, untimed.
        A row against another program names it instead of "7z" (its figures go in the 7z
        columns, its name in "peer"). peers: {name: argv} of other programs doing the same
        work, run in the same alternation; the fastest is the row's best peer. sizes: {tool:
        path} of what each wrote, compared after the last run. None when --only leaves the row
        out."""
        if self.only and not any(part in label for part in self.only.split(",")):
            return None
        cwd = cwd or self.work
        everyone = dict(commands, **(peers or {}))
        samples = {tool: [] for tool in everyone}
        order = list(everyone)
        for run in range(self.runs):
            # The order turns with every run, so that no program always runs first or last.
            shift = run % len(order)
            for tool in order[shift:] + order[:shift]:
                if prepare:
                    prepare(tool)
                samples[tool].append(run_measured(everyone[tool], cwd))
        row = {"row": label, "runs": self.runs, "cores": os.cpu_count(), "tools": {}}
        for tool, values in samples.items():
            times, peaks = [v[0] for v in values], [v[1] for v in values]
            row["tools"][tool] = {"s": statistics.median(times), "kib": statistics.median(peaks),
                                  "min_s": min(times), "max_s": max(times)}
            if tool in commands:
                column = tool if tool == "vazarc" else "7z"
                if column != tool:
                    row["peer"] = tool
                row[column + "_s"] = row["tools"][tool]["s"]
                row[column + "_kib"] = row["tools"][tool]["kib"]
                row[column + "_spread"] = [min(times), max(times)]
        row["time_ratio"] = row["vazarc_s"] / row["7z_s"]
        row["mem_ratio"] = row["vazarc_kib"] / row["7z_kib"]
        if peers:
            best = min(peers, key=lambda t: row["tools"][t]["s"])
            row["best_peer"] = best
            row["best_peer_s"] = row["tools"][best]["s"]
            row["peer_ratio"] = row["vazarc_s"] / row["best_peer_s"]
        if sizes:
            row["vazarc_bytes"] = os.path.getsize(sizes["vazarc"])
            row["7z_bytes"] = os.path.getsize(sizes["7z"])
            row["size_ratio"] = row["vazarc_bytes"] / row["7z_bytes"]
        self.rows.append(row)
        extra = f" | {row['best_peer']} {row['best_peer_s']:.3f} s" if peers else ""
        extra += f" | size x{row['size_ratio']:.4f}" if sizes else ""
        print(f"{label:34s} vazarc {row['vazarc_s']:8.3f} s {row['vazarc_kib'] / 1024:8.1f} MiB | "
              f"7z {row['7z_s']:8.3f} s {row['7z_kib'] / 1024:8.1f} MiB | "
              f"time x{row['time_ratio']:.3f} mem x{row['mem_ratio']:.2f}{extra}", flush=True)
        return row


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


# The programs that do a row's work besides the 7z command (GNU tar and bsdtar for tar, unzip
# for zip); the fastest of them is the row's best peer. out: the extraction folder.
def create_peers(fmt, archive, corpus_name):
    if fmt == "tar":
        return {"GNU tar": ["tar", "cf", archive + ".gnu", corpus_name],
                "bsdtar": ["bsdtar", "cf", archive + ".bsd", corpus_name]}
    return None


def extract_peers(fmt, archive, out):
    if fmt == "tar":
        return {"GNU tar": ["sh", "-c", f"mkdir -p '{out}' && tar xf '{archive}' -C '{out}'"],
                "bsdtar": ["sh", "-c", f"mkdir -p '{out}' && bsdtar xf '{archive}' -C '{out}'"]}
    if fmt == "zip":
        return {"unzip": ["unzip", "-q", "-o", archive, "-d", out]}
    return None


# GNU tar has no test: its listing (which skips over the data of a file) stands in for it.
def test_peers(fmt, archive):
    if fmt == "tar":
        return {"GNU tar": ["tar", "tf", archive], "bsdtar": ["bsdtar", "tf", archive]}
    if fmt == "zip":
        return {"unzip": ["unzip", "-tqq", archive]}
    return None


def list_peers(fmt, archive):
    if fmt == "tar":
        return {"GNU tar": ["tar", "tvf", archive]}
    if fmt == "zip":
        return {"unzip": ["unzip", "-l", archive]}
    return None


def format_rows(bench, corpus_name):
    w = bench.work
    for fmt, ext, settings in FORMATS:
        mine = os.path.join(w, f"{corpus_name}-vazarc.{ext}")
        theirs = os.path.join(w, f"{corpus_name}-7z.{ext}")
        bench.compare(f"create {fmt} {' '.join(settings)} ({corpus_name})".replace("  ", " "),
                      {"vazarc": [bench.vazarc, "a", "-bsp0"] + settings + [mine, corpus_name],
                       "7z": ["7z", "a", "-bsp0", "-t" + fmt] + settings + [theirs, corpus_name]},
                      prepare=lambda tool: remove({"vazarc": mine, "7z": theirs, "GNU tar": theirs + ".gnu",
                                                   "bsdtar": theirs + ".bsd"}[tool]),
                      peers=create_peers(fmt, theirs, corpus_name),
                      sizes={"vazarc": mine, "7z": theirs})
        remove(theirs + ".gnu")
        remove(theirs + ".bsd")
        # Every reading row reads the archive the 7z command wrote (made here, untimed, when the
        # create row was left out).
        if not os.path.exists(theirs):
            subprocess.run(["7z", "a", "-bsp0", "-t" + fmt] + settings + [theirs, corpus_name], cwd=w,
                           stdout=subprocess.DEVNULL, check=True)
        out = os.path.join(w, "out")
        bench.compare(f"extract {fmt} ({corpus_name})",
                      {"vazarc": [bench.vazarc, "x", "-bsp0", "-y", "-o" + out, theirs],
                       "7z": ["7z", "x", "-bsp0", "-y", "-o" + out, theirs]},
                      prepare=lambda tool: remove(out), peers=extract_peers(fmt, theirs, out))
        # The same again over the files the last run left: every one is replaced.
        bench.compare(f"re-extract {fmt} -y ({corpus_name})",
                      {"vazarc": [bench.vazarc, "x", "-bsp0", "-y", "-o" + out, theirs],
                       "7z": ["7z", "x", "-bsp0", "-y", "-o" + out, theirs]})
        remove(out)
        bench.compare(f"list {fmt} ({corpus_name})",
                      {"vazarc": [bench.vazarc, "l", theirs], "7z": ["7z", "l", theirs]},
                      peers=list_peers(fmt, theirs))
        bench.compare(f"test {fmt} ({corpus_name})",
                      {"vazarc": [bench.vazarc, "t", "-bsp0", theirs], "7z": ["7z", "t", "-bsp0", theirs]},
                      peers=test_peers(fmt, theirs))
        remove(mine)


def default_sizes(bench, corpus_name):
    """The same command line without switches: vazarc writes as the 7z command does, so the
    archives must come out no larger. The gzip row compresses the tar of the corpus, beside
    GNU gzip and pigz at their default level."""
    w = bench.work
    tar = os.path.join(w, f"{corpus_name}-input.tar")
    if not os.path.exists(tar):
        subprocess.run(["tar", "cf", tar, corpus_name], cwd=w, check=True)
    for fmt, ext, source, peers in (
            ("7z", "7z", corpus_name, None),
            ("gzip", "gz", tar, {"gzip": ["sh", "-c", f"gzip -c '{tar}' > '{tar}.gzip.gz'"],
                                 "pigz": ["sh", "-c", f"pigz -c '{tar}' > '{tar}.pigz.gz'"]})):
        mine = os.path.join(w, f"{corpus_name}-default-vazarc.{ext}")
        theirs = os.path.join(w, f"{corpus_name}-default-7z.{ext}")
        bench.compare(f"create {fmt}, no switches ({corpus_name})",
                      {"vazarc": [bench.vazarc, "a", "-bsp0", mine, source],
                       "7z": ["7z", "a", "-bsp0", "-t" + fmt, theirs, source]},
                      prepare=lambda tool: remove({"vazarc": mine, "7z": theirs}.get(tool, "")),
                      peers=peers, sizes={"vazarc": mine, "7z": theirs})
        remove(mine)
        remove(theirs)
    for p in (tar + ".gzip.gz", tar + ".pigz.gz"):
        remove(p)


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


def scaling(bench, counts):
    """Add and list of 10,000 and 100,000 small files (and 1,000,000 tiny ones with
    --million): cost per item should stay flat."""
    results = []
    for count in counts:
        name = f"small{count}" if count < 1000000 else f"tiny{count}"
        make_corpus(bench.work, "small" if count < 1000000 else "tiny", name, count)
        mine = os.path.join(bench.work, f"{name}-vazarc.tar")
        theirs = os.path.join(bench.work, f"{name}-7z.tar")
        add = bench.compare(f"scaling: add tar ({count} items)",
                            {"vazarc": [bench.vazarc, "a", "-bsp0", mine, name],
                             "7z": ["7z", "a", "-bsp0", "-ttar", theirs, name]},
                            prepare=lambda tool: remove(mine if tool == "vazarc" else theirs))
        lst = bench.compare(f"scaling: list tar ({count} items)",
                            {"vazarc": [bench.vazarc, "l", theirs], "7z": ["7z", "l", theirs]})
        results.append((count, add, lst))
        remove(mine)
    scale = {}
    for (small, add_a, list_a), (big, add_b, list_b) in zip(results, results[1:]):
        if None in (add_a, list_a, add_b, list_b):
            continue
        key = f"{small}->{big}"
        scale[key] = {"add_vazarc": add_b["vazarc_s"] / add_a["vazarc_s"], "add_7z": add_b["7z_s"] / add_a["7z_s"],
                      "list_vazarc": list_b["vazarc_s"] / list_a["vazarc_s"],
                      "list_7z": list_b["7z_s"] / list_a["7z_s"],
                      "list_mem_vazarc": list_b["vazarc_kib"] / list_a["vazarc_kib"],
                      "list_mem_7z": list_b["7z_kib"] / list_a["7z_kib"]}
    return scale or None


# Targets: at or below the 7z command's wall time, at most 1.2 times its memory, archives no
# larger; tar within 1.3 times GNU tar.
def missed(r):
    why = []
    if r["time_ratio"] > 1.0:
        why.append("time")
    if r["mem_ratio"] > 1.2:
        why.append("memory")
    if r.get("size_ratio", 1.0) > 1.0:
        why.append("size")
    if r.get("best_peer") in ("GNU tar", "bsdtar") and r["vazarc_s"] / r["tools"]["GNU tar"]["s"] > 1.3:
        why.append("GNU tar")
    return why


def spread(r, column):
    lo, hi = r.get(column + "_spread", [r[column + "_s"]] * 2)
    return f"{lo:.3f}-{hi:.3f}"


def write_markdown(rows, scale, path, before=None):
    """before: the rows of an earlier results.json, shown beside the new ratios."""
    earlier = {r["row"]: r for r in (before or [])}
    extra = " time ratio before | memory ratio before |" if earlier else ""
    lines = ["| row | vazarc s (spread) | 7z s (spread) | time ratio | best peer s | vazarc MiB | 7z MiB | memory ratio "
             "| size ratio |" + extra + " target |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|" + ("---:|---:|" if earlier else "") + "---|"]
    for r in rows:
        why = missed(r)
        old = earlier.get(r["row"])
        was = (f" {old['time_ratio']:.3f} | {old['mem_ratio']:.2f} |" if old else " | |") if earlier else ""
        label = (r["row"] if "peer" not in r else r["row"] + " (7z columns: " + r["peer"] + ")").replace("|", "\\|")
        peer = f"{r['best_peer']} {r['best_peer_s']:.3f}" if "best_peer" in r else "-"
        size = f"{r['size_ratio']:.4f}" if "size_ratio" in r else "-"
        lines.append(f"| {label} | {r['vazarc_s']:.3f} ({spread(r, 'vazarc')}) | {r['7z_s']:.3f} ({spread(r, '7z')}) | "
                     f"{r['time_ratio']:.3f} | {peer} | {r['vazarc_kib'] / 1024:.1f} | {r['7z_kib'] / 1024:.1f} | "
                     f"{r['mem_ratio']:.2f} | {size} |{was} {'met' if not why else 'MISSED: ' + ', '.join(why)} |")
    for step, figures in (scale or {}).items():
        lines += ["", f"| scaling {step} items | vazarc | 7z | target |", "|---|---:|---:|---|"]
        factor = int(step.split("->")[1]) / int(step.split("->")[0]) * 1.1
        for op, key in (("add, time", "add"), ("list, time", "list"), ("list, memory", "list_mem")):
            v = figures[key + "_vazarc"]
            lines.append(f"| {op} | x{v:.2f} | x{figures[key + '_7z']:.2f} | {'met' if v <= factor else 'MISSED'} |")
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
    for ax, key, limit, title in ((axes[0], "time_ratio", 1.0, "wall time, vazarc / 7z"),
                                  (axes[1], "mem_ratio", 1.2, "peak memory, vazarc / 7z")):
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
    parser.add_argument("--million", action="store_true", help="scaling also to 1,000,000 tiny files")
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
        default_sizes(bench, corpus)
        compressed_tars(bench, corpus)
    detection(bench)
    counts = (10000, 100000, 1000000) if args.million else (10000, 100000)
    scale = None if args.skip_scaling or (args.only and "scaling" not in args.only) else scaling(bench, counts)

    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump({"cores": os.cpu_count(), "runs": args.runs, "rows": bench.rows, "scaling": scale}, f, indent=1)
    before = json.load(open(args.before))["rows"] if args.before else None
    print(write_markdown(bench.rows, scale, os.path.join(args.work, "results.md"), before))
    if not args.only:
        write_chart([r for r in bench.rows if not r["row"].startswith("scaling")], os.path.join(HERE, "chart.png"))


if __name__ == "__main__":
    main()
