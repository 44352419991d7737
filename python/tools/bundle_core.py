"""Run by `meson dist` (and so by the source distribution's build): puts the core's sources
and headers, and the pcg-cpp generator's headers with their notice, into core/ of the
distribution, so that it builds without the repository around it."""
import os
import pathlib
import shutil
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from core_sources import FOLDERS  # noqa: E402  (the same folders as the build)

source_root = pathlib.Path(os.environ["MESON_SOURCE_ROOT"])
dist_root = pathlib.Path(os.environ["MESON_DIST_ROOT"])
core = (source_root / sys.argv[1]).resolve()

for folder in FOLDERS:
    if (core / folder).is_dir():
        target = dist_root / "core" / "src" / folder
        target.mkdir(parents=True)
        for path in sorted((core / folder).iterdir()):
            if path.suffix in (".h", ".cpp"):
                shutil.copy2(path, target / path.name)

PCG_HEADERS = ("pcg_random.hpp", "pcg_extras.hpp", "pcg_uint128.hpp")
search = [pathlib.Path(p) for p in os.environ.get("CPATH", "").split(":") if p]
search += [pathlib.Path("/usr/local/include"), pathlib.Path("/usr/include")]
found = next((d for d in search if (d / PCG_HEADERS[0]).is_file()), None)
if found is None:
    sys.exit("bundle_core.py: pcg_random.hpp not found (install libpcg-cpp-dev)")
pcg = dist_root / "core" / "pcg"
pcg.mkdir(parents=True)
for header in PCG_HEADERS:
    shutil.copy2(found / header, pcg / header)
# The headers carry their licence; Debian's copyright file states it for the package.
notice = pathlib.Path("/usr/share/doc/libpcg-cpp-dev/copyright")
text = notice.read_text() if notice.is_file() else "The licence of pcg-cpp stands at the top of each header.\n"
(pcg / "NOTICE").write_text("The pcg-cpp headers in this folder are copied unchanged from pcg-cpp.\n\n" + text)
