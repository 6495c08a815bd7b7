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
    psf = tessik.psf_image(grids, params, threads=2)
    binaries = {"stack.bin": stack.stack, "migrated_image.bin": migration.image,
                "velocity_crop.bin": crops.impedance, "velocity_smoothed.bin": crops.velocity,
                "psf_image.bin": psf.image, "psf.bin": psf.psf}
    for file, array in binaries.items():
        assert array.astype(np.float32).tobytes() == (work / file).read_bytes(), file

    # The batch puts the first trace at the model's least x, as its limits file records it.
    limits = dict(line.split() for line in (work / "limits.txt").read_text().splitlines())
    first_x = float(limits["min_structure_x"])
    sections = {"migrated": migration.image, "stack": stack.stack, "impedance": crops.impedance,
                "smoothedvel": crops.velocity}
    for kind, array in sections.items():
        path = tmp_path / f"{kind}.segy"
        tessik.write_segy(path, array, kind, params, model=startup_model, increment=263, first_x=first_x)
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


def test_psf_keys_read_write_and_reach_the_imaging(small_model, small_params, tmp_path):
    assert small_params.psf_line_start is None and "psf_" not in small_params.text()
    params = tessik.Parameters(nt=300, pad_x=20, psf_incidence=60.0, psf_n_vel=3, psf_line_start=100.0,
                               psf_line_end=900.0)
    path = tmp_path / "seisparams.txt"
    params.write(str(path))
    again = tessik.Parameters.read(str(path))
    assert again == params and again.psf_n_vel == 3 and again.psf_line_end == 900.0
    again.psf_line_start = again.psf_line_end = None
    assert "psf_line" not in again.text() and "psf_n_vel = 3" in again.text()

    grids = tessik.grid(small_model, None, small_params)
    plain = tessik.psf_image(grids, small_params)
    lit = tessik.psf_image(grids, params)
    assert plain.image.shape == grids.velocity.shape and np.shares_memory(plain.image, plain.image)
    assert plain.psf.shape[0] % 2 == 1 and plain.psf.shape[1] % 2 == 1
    assert plain.psf[plain.psf.shape[0] // 2, plain.psf.shape[1] // 2] == pytest.approx(1.0)
    assert lit.tuning_thickness == pytest.approx(2.0 * plain.tuning_thickness)  # cos 60 degrees = 1/2
    assert "incidence 60.0 degrees" in lit.report[0]
    assert not np.array_equal(lit.image, plain.image)


def test_modelling_and_width_keys_read_write_and_reach_the_migration(small_model, small_params, tmp_path):
    assert small_params.model_n_ref == 1 and small_params.lateral_fft == "exact"
    assert "model_n_ref" not in small_params.text() and "lateral_fft" not in small_params.text()
    params = tessik.Parameters(nt=300, pad_x=20, model_n_ref=3, lateral_fft="smooth")
    path = tmp_path / "seisparams.txt"
    params.write(str(path))
    again = tessik.Parameters.read(str(path))
    assert again == params and again.model_n_ref == 3 and again.lateral_fft == "smooth"
    with pytest.raises(ValueError, match=r"tessik\.Parameters: lateral_fft = fast is refused: lateral_fft must be"):
        again.lateral_fft = "fast"
    with pytest.raises(ValueError, match=r"model_n_ref"):
        again.model_n_ref = 0
    path.write_text(path.read_text().replace("lateral_fft = smooth", "lateral_fft = round"))
    with pytest.raises(ValueError, match=r"seisparams\.txt: lateral_fft = round is refused"):
        tessik.Parameters.read(str(path))


@pytest.mark.parametrize("keys, message", [
    ({"psf_max_dip": 0.0}, r"tessik\.Parameters: psf_max_dip = 0\.0 is refused: psf_max_dip must be"),
    ({"psf_n_vel": 101}, r"tessik\.Parameters: psf_n_vel = 101 is refused: psf_n_vel must be a whole number"),
    ({"psf_line_end": 2e7},
     r"tessik\.Parameters: psf_line_end = 20000000\.0 is refused: psf_line_end must be a number"),
    ({"psf_line_start": 100.0}, r"seisparams\.txt: psf_line_start is given without psf_line_end"),
    ({"psf_line_start": 500.0, "psf_line_end": 100.0},
     r"seisparams\.txt: psf_line_start = 500\.00 is refused: it must be left of psf_line_end = 100\.00"),
])
def test_bad_psf_keys_raise_the_programs_messages(small_model, small_params, keys, message):
    grids = tessik.grid(small_model, None, small_params)
    with pytest.raises(ValueError, match=message):
        params = tessik.Parameters(nt=300, pad_x=20, **keys)
        tessik.psf_image(grids, params)


def test_psf_file_value_out_of_range_is_refused_on_reading(tmp_path):
    path = tmp_path / "seisparams.txt"
    tessik.Parameters(psf_incidence=10.0).write(str(path))
    path.write_text(path.read_text().replace("psf_incidence = 10.00", "psf_incidence = 85.00"))
    with pytest.raises(ValueError, match=r"seisparams\.txt: psf_incidence = 85\.00 is refused"):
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


def test_batch_options_with_lists_pass_through(startup_model, tmp_path):
    row = tessik.run_increment(startup_model, tmp_path, imaging=["pspi"], export=("segy", "netcdf"),
                               figures="none", keep_grids=True, threads=2)
    assert row["status"] == "done"
    folder = tmp_path / "increment_263"
    assert (folder / "seismicprocessing" / "migrated_image.bin").exists()
    assert not (folder / "seismicprocessing" / "psf_image.bin").exists()
    assert list(folder.rglob("*.nc"))
    with pytest.raises(ValueError, match="imaging"):
        tessik.run_increment(startup_model, tmp_path, imaging=["pspi", "kirchhoff"])


def test_to_xarray_views_the_grids(small_model, small_params):
    xr = pytest.importorskip("xarray")
    grids = tessik.grid(small_model, None, small_params)
    data = tessik.to_xarray(grids)
    assert isinstance(data, xr.Dataset)
    assert data.velocity.shape == grids.velocity.shape
    assert data.x.values[1] - data.x.values[0] == pytest.approx(grids.dx)
    assert np.shares_memory(data.velocity.values, grids.velocity)
