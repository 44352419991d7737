#!/usr/bin/env python3
"""Prints the figures of bench/scale.sh as a table and draws them as an SVG plot: for
each table, the time of a placement beside the time of its hypergeometric yardstick, and
the peak memory of the run beside the memory of the table as read, each pair with its
ratio against the target (2 for time, 3 for memory).

    python3 bench/scale_plot.py FIGURES.tsv PLOT.svg
"""
import csv
import sys


def read(path):
    with open(path) as f:
        return list(csv.DictReader(f, delimiter="\t"))


def table(rows):
    base = rows[0]
    head = ("table", "samples", "taxa", "reads", "units", "s/placement", "s/variates", "time ratio",
            "s/permutation", "cost model", "table MiB", "peak MiB", "memory ratio", "time x", "memory x")
    lines = ["\t".join(head)]
    for r in rows:
        t, v = float(r["placement_s"]), float(r["variates_s"])
        m, p = int(r["table_kib"]), int(r["peak_kib"])
        lines.append("\t".join([
            r["table"], r["samples"], r["taxa"], r["reads"], r["units"], f"{t:.3f}", f"{v:.3f}", f"{t / v:.2f}",
            r["permutation_s"] if r["permutation_s"] == "NA" else f"{float(r['permutation_s']):.3f}", r["chosen"], f"{m / 1024:.1f}", f"{p / 1024:.1f}", f"{p / m:.2f}",
            f"{t / float(base['placement_s']):.2f}", f"{p / int(base['peak_kib']):.2f}"]))
    return "\n".join(lines)


def svg(rows):
    width, height = 760, 360
    panel_w, top, bottom = 330, 50, 290
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>']

    def panel(x0, title, pairs, unit, target, labels):
        most = max(max(a, b) for a, b in pairs) * 1.15
        out.append(f'<text x="{x0 + panel_w / 2}" y="25" text-anchor="middle" font-size="14">{title}</text>')
        out.append(f'<line x1="{x0}" y1="{bottom}" x2="{x0 + panel_w}" y2="{bottom}" stroke="black"/>')
        out.append(f'<line x1="{x0}" y1="{top}" x2="{x0}" y2="{bottom}" stroke="black"/>')
        for k in range(5):
            value = most * k / 4
            y = bottom - (bottom - top) * k / 4
            out.append(f'<text x="{x0 - 4}" y="{y + 4:.1f}" text-anchor="end" font-size="10">{value:.3g}</text>')
        out.append(f'<text x="{x0 - 36}" y="{(top + bottom) / 2}" transform="rotate(-90 {x0 - 36} {(top + bottom) / 2})" '
                   f'text-anchor="middle">{unit}</text>')
        slot = panel_w / len(pairs)
        for i, ((a, b), label) in enumerate(zip(pairs, labels)):
            left = x0 + i * slot + slot * 0.15
            bar = slot * 0.33
            for j, (value, colour) in enumerate(((a, "#1f77b4"), (b, "#ff7f0e"))):
                h = (bottom - top) * value / most
                out.append(f'<rect x="{left + j * bar:.1f}" y="{bottom - h:.1f}" width="{bar:.1f}" height="{h:.1f}" '
                           f'fill="{colour}"/>')
            ratio = a / b
            colour = "black" if ratio <= target else "red"
            out.append(f'<text x="{left + bar:.1f}" y="{bottom - (bottom - top) * max(a, b) / most - 5:.1f}" '
                       f'text-anchor="middle" font-size="11" fill="{colour}">{ratio:.2f}</text>')
            out.append(f'<text x="{left + bar:.1f}" y="{bottom + 15}" text-anchor="middle" font-size="11">{label}</text>')

    labels = [r["table"] for r in rows]
    panel(60, "Time per placement (target: ratio at most 2)",
          [(float(r["placement_s"]), float(r["variates_s"])) for r in rows], "seconds", 2, labels)
    panel(430, "Peak memory (target: ratio at most 3)",
          [(int(r["peak_kib"]) / 1024, int(r["table_kib"]) / 1024) for r in rows], "MiB", 3, labels)
    legend = [("#1f77b4", "placement, or peak memory of the run"),
              ("#ff7f0e", "its hypergeometric variates, or the table as read")]
    for i, (colour, text) in enumerate(legend):
        out.append(f'<rect x="{60 + i * 330}" y="{height - 30}" width="12" height="12" fill="{colour}"/>')
        out.append(f'<text x="{78 + i * 330}" y="{height - 20}">{text}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    rows = read(sys.argv[1])
    print(table(rows))
    with open(sys.argv[2], "w") as f:
        f.write(svg(rows))


if __name__ == "__main__":
    main()
