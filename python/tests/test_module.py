"""The module against the batch, its arrays, its errors and its threads."""
import gc
import threading

import numpy as np
import pytest

import tessik


def test_startup_example_equals_the_batch(startup_model, batch_run, tmp_path):
    params = tessik.Parameters()
    grids = tessik.grid(tessik.read_model(startup_model), tessik.LayerTable(), params, threads=2)
    work = batch_run / "seismicprocessing"
    text_matrices = {"velocity": "velocity.txt", "impedance": "impedance.txt", "reflectivity": "reflectivity.txt",
                     "convolved": "reflect.txt", "raw_impedance": "zp_matrixb.txt",
                     "smoothed_impedance": "zp_matrix.txt"}
    for name, file in text_matrices.items():
        assert tessik.text_matrix(getattr(grids, name)) == (work / file).read_bytes(), name

    stack = tessik.model_stack(grids, params, threads=2)
    migration = tessik.migrate(stack, params=params, threads=2)
    crops = tessik.crop(migration, grids.impedance, params)
    binaries = {"stack.bin": stack.stack, "migrated_image.bin": migration.image,
                "velocity_crop.bin": crops.impedance, "velocity_smoothed.bin": crops.velocity}
    for file, array in binaries.items():
        assert array.astype(np.float32).tobytes() == (work / file).read_bytes(), file

    sections = {"migrated": migration.image, "stack": stack.stack, "impedance": crops.impedance,
                "smoothedvel": crops.velocity}
    for kind, array in sections.items():
        path = tmp_path / f"{kind}.segy"
        tessik.write_segy(path, array, kind, params, model=startup_model, increment=263)
        assert path.read_bytes() == (batch_run / "Segyoutput" / f"tessik_{kind}.segy").read_bytes(), kind


def test_grids_view_their_record_and_outlive_their_maker(small_model, small_params):
    grids = tessik.grid(small_model, None, small_params)
    first, second = grids.velocity, grids.velocity
    assert np.shares_memory(first, second)
    assert first.shape == second.shape and first.ndim == 2 and first.dtype == np.float64
    expected = first.copy()
    stack = tessik.model_stack(grids, small_params)
    trace = stack.stack
    del grids, stack, second
    gc.collect()
    tessik.grid(small_model, None, small_params)  # new allocations over any freed memory
    np.testing.assert_array_equal(first, expected)
    assert trace.shape == (300, first.shape[1])
    assert np.isfinite(trace).all()


def test_particle_and_layer_arrays_view_their_records(small_model):
    table = tessik.LayerTable()
    assert np.shares_memory(table.vp, table.vp)
    table.vp[0] = 1234.5
    assert table.text().startswith("1\t1234.50\t")
    x = small_model.x
    x[0] = 7.0
    assert small_model.x[0] == 7.0 and np.shares_memory(x, small_model.x)


def test_parameters_read_write_and_refuse_out_of_range(tmp_path):
    params = tessik.Parameters(DX=10.0, nt=800, add_noise=True)
    path = tmp_path / "seisparams.txt"
    params.write(str(path))
    again = tessik.Parameters.read(str(path))
    assert again == params and again.DX == 10.0 and again.nt == 800 and again.add_noise is True
    with pytest.raises(ValueError, match=r"tessik\.Parameters: DX = -1 is refused: DX must be"):
        params.DX = -1
    assert params.DX == 10.0
    path.write_text(path.read_text().replace("DX = 10", "DX = 0"))
    with pytest.raises(ValueError, match=r"seisparams\.txt: DX = 0\.00 is refused"):
        tessik.Parameters.read(str(path))


@pytest.mark.parametrize("call, error, message", [
    (lambda tmp: tessik.read_model(tmp / "missing.txt"), OSError, "missing.txt"),
    (lambda tmp: tessik.Parameters.read(str(tmp / "missing.txt")), OSError, "missing.txt"),
    (lambda tmp: tessik.LayerTable.read(str(tmp / "missing.txt")), OSError, "missing.txt"),
    (lambda tmp: tessik.write_segy(tmp / "no" / "x.segy", np.ones((3, 4)), "stack"), OSError, "x.segy"),
    (lambda tmp: tessik.read_particles(tmp, format="lammps2"), ValueError, "format: lammps2 is not one of"),
    (lambda tmp: tessik.write_segy(tmp / "x.segy", np.ones((3, 4)), "gather"), ValueError, "kind: gather"),
])
def test_bad_files_and_names_raise(tmp_path, call, error, message):
    with pytest.raises(error, match=message):
        call(tmp_path)


def test_bad_model_values_raise_the_programs_messages(small_model, small_params, tmp_path):
    with pytest.raises(ValueError, match="layer 1: velocity = 0 is refused"):
        tessik.grid(small_model, tessik.LayerTable([1, 2], [0.0, 3000.0], [2000.0, 2200.0]), small_params)
    bad = tmp_path / "implayers.txt"
    bad.write_text("1\t2000.00\t2000.00\n2\tfast\t2000.00\n")
    with pytest.raises(ValueError, match=r"implayers\.txt: line 2"):
        tessik.LayerTable.read(str(bad))
    grids = tessik.grid(small_model, None, small_params)
    velocity = grids.velocity.copy()
    velocity[3, 4] = -1.0
    with pytest.raises(ValueError, match=r"velocity\.txt holds -1 m/s at row 3, column 4"):
        tessik.model_stack({"velocity": velocity, "impedance": grids.impedance}, small_params)
    with pytest.raises(ValueError, match=r"velocity\.txt is .* but impedance\.txt is"):
        tessik.model_stack({"velocity": velocity[:, :5], "impedance": grids.impedance}, small_params)


@pytest.mark.parametrize("velocity, message", [
    (np.ones(10), r"velocity: a 2-D array .* shape \(10,\)"),
    (np.ones((0, 4)), r"velocity: a 2-D array .* shape \(0, 4\)"),
    (np.array([["a", "b"]], dtype=object), "velocity: not an array of numbers"),
])
def test_bad_arrays_are_refused(velocity, message):
    with pytest.raises(ValueError, match=message):
        tessik.model_stack({"velocity": velocity, "impedance": np.ones((3, 4))}, tessik.Parameters(nt=10))


def test_other_dtypes_and_strided_arrays_are_converted(small_model, small_params):
    grids = tessik.grid(small_model, None, small_params)
    plain = tessik.model_stack(grids, small_params).stack
    wide = np.repeat(grids.velocity.astype(np.float32), 2, axis=1)[:, ::2]  # float32, not contiguous
    assert not wide.flags.c_contiguous
    converted = tessik.model_stack({"velocity": wide, "impedance": grids.impedance}, small_params).stack
    np.testing.assert_allclose(converted, plain, rtol=1e-5, atol=1e-6 * np.abs(plain).max())


def test_two_threads_equal_one_after_the_other(small_model, small_params):
    def run():
        grids = tessik.grid(small_model, None, small_params, threads=2)
        stack = tessik.model_stack(grids, small_params, threads=2)
        return grids.impedance.copy(), tessik.migrate(stack, params=small_params, threads=2).image.copy()

    expected = [run(), run()]
    results = [None, None]

    def worker(k):
        results[k] = run()

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got[0], want[0])
        np.testing.assert_array_equal(got[1], want[1])


def test_run_increment_writes_the_batch_outputs_and_manifest(startup_model, batch_run, tmp_path):
    lines = []
    row = tessik.run_increment(startup_model, tmp_path, progress=lines.append, segy_layout="standard",
                               figures="none", threads=2)
    assert row["status"] == "done" and row["increment"] == "263"
    assert any("increment 263" in line for line in lines)
    for kind in ("migrated", "stack"):
        name = f"Segyoutput/tessik_{kind}.segy"
        assert (tmp_path / "increment_263" / name).read_bytes() == (batch_run / name).read_bytes()
    with pytest.raises(ValueError, match="segy-layout"):
        tessik.run_increment(startup_model, tmp_path, segy_layout="sideways")


def test_to_xarray_views_the_grids(small_model, small_params):
    xr = pytest.importorskip("xarray")
    grids = tessik.grid(small_model, None, small_params)
    data = tessik.to_xarray(grids)
    assert isinstance(data, xr.Dataset)
    assert data.velocity.shape == grids.velocity.shape
    assert data.x.values[1] - data.x.values[0] == pytest.approx(grids.dx)
    assert np.shares_memory(data.velocity.values, grids.velocity)
