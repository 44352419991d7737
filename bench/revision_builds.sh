# shellcheck shell=bash
# Sourced by the scripts that time an earlier revision against the work tree.
# build_revision_and_work_tree REV: builds REV, in a temporary worktree, and the work tree,
# both in Release with the same compiler and flags, richnull-batch alone. Sets rev (REV's
# short hash), work (a temporary folder, removed at exit with the worktree), old and new
# (the two builds' richnull-batch).
build_revision_and_work_tree() {
  rev=$(git rev-parse --short "$1^{commit}")
  work=$(mktemp -d)
  trap 'git worktree remove --force "$work/rev" 2>/dev/null || true; rm -rf "$work"' EXIT
  echo "building $rev and the work tree (Release)" >&2
  git worktree add --detach --quiet "$work/rev" "$rev"
  # shellcheck disable=SC2034  # for the script that sources this
  old=$(build_batch "$work/rev" "$work/rev-build")
  # shellcheck disable=SC2034
  new=$(build_batch . "$work/work-build")
}

build_batch() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DRICHNULL_TESTS=OFF >/dev/null
  cmake --build "$2" --target richnull-batch -j 2 >/dev/null
  find "$2" -name richnull-batch -type f -perm -u+x | head -n 1
}
