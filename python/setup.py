"""Installs the tessik package that the project's CMake build assembled (make python)."""
import glob
import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
BUILT = os.path.join(os.environ.get("TESSIK_BUILD_DIR", os.path.join(HERE, "..", "build")), "python", "tessik")


class BuiltPackage(build_py):
    """Copies the built extension beside the sources; refuses when it has not been built."""

    def run(self):
        modules = glob.glob(os.path.join(BUILT, "_tessik*.so"))
        if not modules:
            raise SystemExit(f"{BUILT}: no built _tessik module; run `make python` first "
                             "(or set TESSIK_BUILD_DIR to the build folder)")
        super().run()
        target = os.path.join(self.build_lib, "tessik")
        for module in modules:
            shutil.copy2(module, target)


setup(packages=["tessik"], package_data={"tessik": ["*.pyi", "py.typed"]}, cmdclass={"build_py": BuiltPackage},
      zip_safe=False)
