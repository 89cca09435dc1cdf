# Shared by the stage scripts (source it). A stage runs as
#   scripts/stage-NAME.sh [build|test]
# build: configure and build what the stage's suites need; test: run them on what was
# built; neither named: both, one after the other.
stage_phase=${1:-all}
case "$stage_phase" in
  build | test | all) ;;
  *) echo "usage: $(basename "$0") [build|test]" >&2; exit 2 ;;
esac
stage_jobs=${KORVEL_JOBS:-$(nproc)}

stage_builds() { [ "$stage_phase" != test ]; }
stage_tests() { [ "$stage_phase" != build ]; }

# stage_configure DIR CMAKE-ARGS...: configures DIR with Ninja; its output goes to
# DIR.configure.log and is shown when configuring fails.
stage_configure() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}
