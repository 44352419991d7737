#!/usr/bin/env bash
# The Python package as a user gets it: the source distribution made from the repository,
# the wheel built from it alone (so that the distribution is complete), installed into a
# temporary root, then the pytest suite with Debian's python3 against that installation
# and richnull-batch. The distribution holds python/ as committed.
# Usage: python_package_test.sh SOURCE_DIR RICHNULL_BATCH
set -euo pipefail
source_dir=$1
batch=$2
python=/usr/bin/python3

for module in mesonpy pybind11 build installer numpy pandas scipy pytest; do
  if ! "$python" -c "import $module" 2>/dev/null; then
    echo "skipped: Debian's python3 has no $module (scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$python" -m build --no-isolation --outdir "$work/dist" -Ccompile-args=-j2 "$source_dir/python" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi
# The extension is optimised as the programs are (meson-python passes -O2 of its own).
if ! grep -q "optimization: 3" "$work/build.log" || grep -q "optimization: [^3]" "$work/build.log"; then
  echo "the extension was not built at -O3"
  cat "$work/build.log"
  exit 1
fi
# The generator's headers travel with their notice.
tar tzf "$work"/dist/richnull-*.tar.gz >"$work/sdist.txt"
for member in core/pcg/pcg_random.hpp core/pcg/NOTICE core/src/binding/binding.h ext/core_module.cpp; do
  grep -q "^richnull-[^/]*/$member\$" "$work/sdist.txt" || { echo "the source distribution lacks $member"; exit 1; }
done
"$python" -m installer --destdir "$work/root" "$work"/dist/richnull-*.whl
site=$(dirname "$(find "$work/root" -type d -name richnull -path '*-packages/richnull' | head -1)")

cd "$work"
HOME="$work/home" RICHNULL_BATCH="$batch" PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 \
  "$python" -m pytest -q -p no:cacheprovider "$source_dir/tests/python"
