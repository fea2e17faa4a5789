#!/usr/bin/env python3
"""Draws the validation figures of docs/method.md from the CSV files the validation tests write.

Usage: validation_plots.py FOLDER   (the folder given to the tests as DROVELIN_VALIDATION_OUTPUT;
the figures are written into it as PNG files)
"""
import csv
import glob
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read_rows(path):
    with open(path, newline="") as handle:
        return list(csv.DictReader(handle))


def column(rows, name):
    return [float(row[name]) for row in rows]


def well_mixed(folder):
    rows = read_rows(os.path.join(folder, "well_mixed.csv"))
    middle = [(float(r["band_bottom_m"]) + float(r["band_top_m"])) / 2 for r in rows]
    figure, axes = plt.subplots(figsize=(4.5, 4.5))
    axes.plot(column(rows, "reflecting_share"), middle, "o-", label="reflecting")
    axes.plot(column(rows, "specified_share"), middle, "s--", label="specified")
    axes.axvline(1.0, color="grey", linewidth=0.8)
    axes.set_xlabel("particle density / well-mixed density")
    axes.set_ylabel("height (m)")
    axes.set_title("Closed column, TKE rising threefold with height")
    axes.legend()
    figure.tight_layout()
    figure.savefig(os.path.join(folder, "well_mixed.png"), dpi=120)


def flat_footprint(folder):
    rows = read_rows(os.path.join(folder, "flat_footprint.csv"))
    distance = column(rows, "distance_m")
    figure, axes = plt.subplots(figsize=(6, 4))
    axes.plot(distance, column(rows, "forward_per_m"), label="forward simulation")
    axes.plot(distance, column(rows, "backward_per_m"), label="backward, reflecting estimator")
    axes.set_xlabel("distance upwind of the sensor (m)")
    axes.set_ylabel("crosswind-integrated flux footprint (1/m)")
    axes.set_title("Flat neutral surface layer, sensor at 4 m")
    axes.legend()
    figure.tight_layout()
    figure.savefig(os.path.join(folder, "flat_footprint.png"), dpi=120)


def canyons(folder):
    for path in sorted(glob.glob(os.path.join(folder, "canyon_*.csv"))):
        rows = read_rows(path)
        x = column(rows, "x_m")
        figure, axes = plt.subplots(figsize=(7, 3.5))
        axes.step(x, column(rows, "forward"), where="mid", label="forward simulation")
        axes.step(x, column(rows, "backward"), where="mid", label="backward, reflecting estimator")
        for row in rows:
            if row["roof"] == "1":
                centre = float(row["x_m"])
                axes.axvspan(centre - 1, centre + 1, color="0.9", zorder=0)
        axes.set_xlabel("x (m); shaded: roofs")
        axes.set_ylabel("flux footprint per column")
        axes.set_title(os.path.basename(path)[:-4].replace("_", " "))
        axes.legend()
        figure.tight_layout()
        figure.savefig(path[:-4] + ".png", dpi=120)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    well_mixed(folder)
    flat_footprint(folder)
    canyons(folder)


if __name__ == "__main__":
    main()
