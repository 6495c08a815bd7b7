#!/usr/bin/env python3
"""Migrates every increment of a deformation run and plots the sections beside the layer table.

    python3 examples/python/sequence.py RUN_FOLDER [OUT.png]

RUN_FOLDER holds modelresults<N>.txt files (build/examples/sequence-small/ after a build). One
figure: a row per increment with its impedance and its depth-migrated section, and the layer
table's Vp and density against layer number.
"""
import glob
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import tessik  # noqa: E402


def main(run_folder, png_path):
    params = tessik.Parameters()
    layers = tessik.LayerTable()
    models = sorted(glob.glob(os.path.join(run_folder, "modelresults*.txt")),
                    key=lambda path: tessik.read_model(path).increment)
    if not models:
        sys.exit(f"{run_folder}: no modelresults*.txt files")
    fig, axes = plt.subplots(len(models), 3, figsize=(13, 2.6 * len(models)), squeeze=False,
                             gridspec_kw={"width_ratios": [3, 3, 1]})
    for row, path in zip(axes, models):
        model = tessik.read_model(path)
        grids = tessik.grid(model, layers, params)
        stack = tessik.model_stack(grids, params)
        image = tessik.migrate(stack, params=params)
        crops = tessik.crop(image, grids, params)
        width = grids.dx * crops.impedance.shape[1]
        depth = grids.dz * crops.impedance.shape[0]
        extent = (0.0, width, depth, 0.0)
        row[0].imshow(crops.impedance, cmap="viridis", aspect="auto", extent=extent)
        row[0].set_title(f"increment {model.increment}: impedance", fontsize=9)
        section = image.image[: crops.impedance.shape[0]]
        clip = abs(section).max() or 1.0
        row[1].imshow(section, cmap="gray", vmin=-clip, vmax=clip, aspect="auto", extent=extent)
        row[1].set_title(f"increment {model.increment}: depth-migrated", fontsize=9)
        for ax in row[:2]:
            ax.set_ylabel("depth (m)", fontsize=8)
            ax.tick_params(labelsize=7)
        used = layers.layer <= model.layer.max()  # the layers this model has
        row[2].step(layers.vp[used], layers.layer[used], where="mid", label="Vp (m/s)")
        row[2].step(layers.density[used], layers.layer[used], where="mid", label="density (kg/m3)")
        row[2].set_ylabel("layer", fontsize=8)
        row[2].tick_params(labelsize=7)
    axes[0][2].set_title("layer table", fontsize=9)
    axes[0][2].legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(png_path, dpi=80)
    print(f"{len(models)} increments migrated; figure {png_path}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "sequence.png")
