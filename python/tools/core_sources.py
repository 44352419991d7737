"""Prints the core's C++ sources, relative to the package folder, one a line: every .cpp of
the folders the bindings' entry point stands on, whichever of them the tree has, so that
the package follows the core's files without a list of its own."""
import pathlib
import sys

FOLDERS = ("data", "tables", "random", "results", "sampling", "summary", "binding")

core = pathlib.Path(sys.argv[1])
for folder in FOLDERS:
    for source in sorted((core / folder).glob("*.cpp")):
        print(source.as_posix())
