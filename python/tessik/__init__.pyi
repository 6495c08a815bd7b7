# Type stub of the tessik module (the C++ records and the functions over them).
from collections.abc import Callable, Mapping
from os import PathLike
from typing import Any, Optional, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Path = Union[str, PathLike[str]]
_Array = npt.ArrayLike
_F64 = npt.NDArray[np.float64]

class Parameters:
    DX: float
    DZ: float
    V: float
    AP: float
    f0: float
    n_ref: int
    pad_x: int
    nt: int
    noise_db: float
    add_noise: bool
    noise_db2: float
    add_noise2: bool
    pad_vel: float
    pad_dens: float
    bottom_vel: float
    bottom_dens: float
    DT: float
    psf_max_dip: float
    psf_dip_taper: float
    psf_incidence: float
    psf_n_vel: int
    psf_line_start: Optional[float]
    psf_line_end: Optional[float]
    model_n_ref: int
    lateral_fft: str  # 'exact' or 'smooth'
    def __init__(self, **keys: Any) -> None: ...
    @staticmethod
    def read(path: str) -> Parameters: ...
    def write(self, path: str) -> None: ...
    def text(self) -> str: ...
    def keys(self) -> list[str]: ...

class LayerTable:
    layer: npt.NDArray[np.int32]
    vp: _F64
    density: _F64
    def __init__(self, layer: _Array = ..., vp: _Array = ..., density: _Array = ...) -> None: ...
    @staticmethod
    def default() -> LayerTable: ...
    @staticmethod
    def read(path: str) -> LayerTable: ...
    def write(self, path: str) -> None: ...
    def text(self) -> str: ...
    def __len__(self) -> int: ...

class Particles:
    x: _F64
    y: _F64
    radius: _F64
    layer: npt.NDArray[np.int32]
    increment: int
    path: str
    has_footwall: bool
    mean_radius: float
    increments: list[Particles]
    def __init__(self, x: _Array, y: _Array, radius: _Array, layer: _Array, increment: int = 1) -> None: ...
    def __len__(self) -> int: ...

class Grids:
    velocity: _F64
    density: _F64
    impedance: _F64
    reflectivity: _F64
    convolved: _F64
    raw_impedance: _F64
    smoothed_impedance: _F64
    dx: float
    dz: float
    origin: tuple[float, float]

class Stack:
    stack: _F64
    velocity: _F64
    dx: float
    dz: float
    dt: float

class Migration:
    image: _F64
    velocity: _F64
    dx: float
    dz: float
    nonpositive_velocity_cells: int
    velocity_floor: float

class PsfImage:
    image: _F64
    psf: _F64
    dx: float
    dz: float
    median_velocity: float
    tuning_thickness: float
    lateral_width: float
    vertical_width: float
    dip_low: float
    dip_high: float
    report: list[str]

class Crops:
    impedance: _F64
    velocity: _F64
    dx: float
    dz: float

def read_particles(path: _Path, format: str = "auto", layer_column: Optional[str] = None,
                   plane: Optional[str] = None, length_scale: float = 1.0,
                   flip_vertical: bool = False) -> Particles: ...
def read_model(path: _Path) -> Particles: ...
def grid(particles: Particles, layers: Optional[LayerTable] = None, params: Optional[Parameters] = None,
         threads: int = 0) -> Grids: ...
def model_stack(grids: Union[Grids, Mapping[str, _Array], Any], params: Optional[Parameters] = None,
                threads: int = 0) -> Stack: ...
def migrate(stack: Union[Stack, _Array], velocity: Optional[_Array] = None, params: Optional[Parameters] = None,
            threads: int = 0) -> Migration: ...
def psf_image(grids: Union[Grids, Mapping[str, _Array], Any], params: Optional[Parameters] = None,
              threads: int = 0) -> PsfImage: ...
def crop(migration: Migration, impedance: Union[Grids, _Array], params: Optional[Parameters] = None) -> Crops: ...
def write_segy(path: _Path, array: _Array, kind: str, params: Optional[Parameters] = None,
               layout: str = "standard", format: str = "ieee", model: _Path = "", increment: int = -1,
               first_x: float = 0.0) -> None: ...
def text_matrix(array: _Array) -> bytes: ...
def to_xarray(obj: Union[Grids, Stack, Migration, PsfImage, Crops]) -> Any: ...
def run_sequence(paths: Union[_Path, list[_Path]], out_dir: _Path, progress: Optional[Callable[[str], None]] = None,
                 **batch_options: Any) -> list[dict[str, str]]: ...
def run_increment(model_path: _Path, out_dir: _Path, progress: Optional[Callable[[str], None]] = None,
                  **batch_options: Any) -> Optional[dict[str, str]]: ...
