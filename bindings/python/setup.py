"""Builds the package's extension with the project's CMake build and puts the
library and the bundled dictionary beside it, so the installed package stands
alone: the extension finds the library through its run path ($ORIGIN), and the
library finds Dictionaries/ beside itself.

Environment: QM_BUILD_TYPE (Release), QM_CMAKE_BUILD_DIR (a folder for the
CMake build, kept between runs; otherwise one under setuptools' build folder),
QM_CMAKE_ARGS (more arguments for CMake, split at blanks)."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\S+ VERSION (\S+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(os.environ.get("QM_CMAKE_BUILD_DIR") or pathlib.Path(self.build_temp) / "cmake")
        build = build.resolve()
        stage = build / "stage"
        shutil.rmtree(stage, ignore_errors=True)
        args = [
            f"-DCMAKE_BUILD_TYPE={os.environ.get('QM_BUILD_TYPE', 'Release')}",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DQM_BUILD_TESTS=OFF", "-DQM_BUILD_BENCH=OFF", "-DQM_BUILD_PYTHON=ON",
            # The library and the extension in one folder: the run path is $ORIGIN.
            "-DCMAKE_INSTALL_LIBDIR=querymend", "-DQM_PYTHON_INSTALL_DIR=.",
        ]
        if shutil.which("ninja"):
            args.append("-GNinja")
        if shutil.which("ccache"):
            args.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        args += os.environ.get("QM_CMAKE_ARGS", "").split()
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *args], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "querymend_python", "-j", jobs], check=True)
        for component in ("library", "python"):
            subprocess.run(["cmake", "--install", str(build), "--prefix", str(stage), "--component", component],
                           check=True)
        built = stage / "querymend"
        target.parent.mkdir(parents=True, exist_ok=True)
        (compiled,) = built.glob("_querymend*.so")
        shutil.copy2(compiled, target)
        # The extension asks for the library by its soname, the one link the
        # install made; a wheel holds no links, so the file is copied under it.
        libs = list(built.glob("libASPQuerymend.so*"))
        for lib in [lib for lib in libs if lib.is_symlink()] or libs:
            shutil.copy2(lib, target.parent / lib.name)
        dictionaries = target.parent / "Dictionaries"
        dictionaries.mkdir(exist_ok=True)
        for dic in (ROOT / "Dictionaries").glob("*.dic"):
            shutil.copy2(dic, dictionaries / dic.name)


setup(
    version=version(),
    ext_modules=[Extension("querymend._querymend", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
