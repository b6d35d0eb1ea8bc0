#!/usr/bin/env bash
# Side-by-side timing of the benchmark forward sweep of the pn diode
# (diode-forward.inp) by two semitri binaries, in interleaved pairs, with a
# check that both write the same results.
#
#   bench/sweep/compare.sh REF_BINARY NEW_BINARY
#
# Environment:
#   MESHES   mesh-size divisors r of diode.geo (default "1": 5,328 nodes;
#            2: 20,773, 3: 45,570, 4: 81,287); the meshes that bench/sweep
#            does not hold are made with gmsh into the work folder
#   THREADS  OMP_NUM_THREADS of both runs (default 1; "default" leaves it unset);
#            REF_THREADS and NEW_THREADS set it for one side (the same binary
#            twice with REF_THREADS=1 NEW_THREADS=default times the default
#            thread setting against one thread)
#   PAIRS    pairs per mesh (default 3); the order within a pair alternates
#   WORK     work folder (default a new folder under /tmp, removed at the end)
#   KEEP     1: keep the work folder
#
# Per run it prints the wall and processor seconds; per mesh the medians,
# the ratio reference / new of the wall medians and of the processor
# medians, and whether the results agree: every number of ".iv" within
# 1e-9 relative (numbers below 1e-300 in magnitude count as equal) and every
# other result file byte for byte.
set -euo pipefail

ref=$(readlink -f "$1")
new=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
meshes=${MESHES:-1}
threads=${THREADS:-1}
ref_threads=${REF_THREADS:-$threads}
new_threads=${NEW_THREADS:-$threads}
pairs=${PAIRS:-3}
work=${WORK:-$(mktemp -d /tmp/semitri-compare.XXXXXX)}
mkdir -p "$work"

mesh_file() {  # the mesh of divisor r in the work folder
  local r=$1 name="$work/diode-r$1.msh"
  if [[ ! -f $name ]]; then
    case $r in
      0.5) cp "$here/diode-1k.msh" "$name" ;;
      1) cp "$here/diode-5k.msh" "$name" ;;
      *) gmsh -2 -format msh22 -setnumber r "$r" "$here/diode.geo" -o "$name" > "$work/gmsh.log" 2>&1 ;;
    esac
  fi
  echo "$name"
}

# run BINARY FOLDER MESH THREADS: one sweep in a fresh folder; prints "wall cpu".
run() {
  local bin=$1 dir=$2 mesh=$3 threads=$4
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$mesh" "$dir/diode-5k.msh"
  cp "$here/diode-forward.inp" "$dir/"
  (
    cd "$dir"
    if [[ $threads == default ]]; then unset OMP_NUM_THREADS; else export OMP_NUM_THREADS=$threads; fi
    /usr/bin/time -f "%e %U %S" -o time.txt "$bin" diode-forward.inp > console.txt
  )
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$dir/time.txt"
}

# same_results A B: the result files of the two folders agree.
same_results() {
  local a=$1 b=$2 ok=0 f
  for f in "$a"/diode.*; do
    local name=${f##*/}
    if [[ ! -f $b/$name ]]; then echo "  $name: missing in the new run"; ok=1; continue; fi
    if [[ $name == diode.iv || $name == diode.ivall ]]; then
      if ! paste -d'\n' "$f" "$b/$name" | awk '
        function rel(x, y) { d = x - y; if (d < 0) d = -d; s = (x < 0 ? -x : x); t = (y < 0 ? -y : y);
                             if (t > s) s = t; return s < 1e-300 ? 0 : d / s }
        NR % 2 == 1 { n = split($0, a); next }
        { m = split($0, b); if (m != n) { bad = 1; exit }
          for (k = 1; k <= n; ++k) {
            if (a[k] == b[k]) continue
            if (a[k] !~ /^[-+]?[0-9.]+([Ee][-+]?[0-9]+)?$/) { bad = 1; exit }
            r = rel(a[k] + 0, b[k] + 0); if (r > worst) worst = r } }
        END { if (bad || worst > 1e-9) { printf "  worst relative difference %g\n", worst; exit 1 } }'; then
        echo "  $name: differs"
        ok=1
      fi
    elif ! cmp -s "$f" "$b/$name"; then
      echo "  $name: differs"
      ok=1
    fi
  done
  for f in "$b"/diode.*; do
    [[ -f $a/${f##*/} ]] || { echo "  ${f##*/}: only in the new run"; ok=1; }
  done
  return $ok
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

echo "reference: $ref"
echo "new:       $new"
echo "threads:   $ref_threads (reference), $new_threads (new), pairs: $pairs, work: $work"
status=0
for r in $meshes; do
  mesh=$(mesh_file "$r")
  nodes=$(sed -n '/^\$Nodes/{n;p;q}' "$mesh")
  : > "$work/ref.times"
  : > "$work/new.times"
  for ((p = 1; p <= pairs; ++p)); do
    if ((p % 2)); then order="ref new"; else order="new ref"; fi
    for who in $order; do
      if [[ $who == ref ]]; then
        t=$(run "$ref" "$work/ref" "$mesh" "$ref_threads")
      else
        t=$(run "$new" "$work/new" "$mesh" "$new_threads")
      fi
      echo "$t" >> "$work/$who.times"
      echo "  r=$r pair $p $who: wall, cpu seconds $t"
    done
    if ! same_results "$work/ref" "$work/new"; then status=1; fi
  done
  rw=$(cut -d' ' -f1 "$work/ref.times" | median)
  nw=$(cut -d' ' -f1 "$work/new.times" | median)
  rc=$(cut -d' ' -f2 "$work/ref.times" | median)
  nc=$(cut -d' ' -f2 "$work/new.times" | median)
  awk -v r="$r" -v n="$nodes" -v rw="$rw" -v nw="$nw" -v rc="$rc" -v nc="$nc" 'BEGIN {
    printf "r=%s (%s nodes): median wall %.2f s ref, %.2f s new (ref/new %.2f); median cpu %.2f s ref, %.2f s new (ref/new %.2f)\n",
      r, n, rw, nw, rw / nw, rc, nc, rc / nc }'
done
if ((status == 0)); then echo "results: the same"; else echo "results: DIFFER"; fi
[[ ${KEEP:-0} == 1 || -n ${WORK:-} ]] || rm -rf "$work"
exit $status
