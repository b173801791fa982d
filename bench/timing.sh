# Helpers of the comparison scripts (sourced): time a command, and take
# medians and ratios of the times.
seconds() {  # seconds the command takes, its output thrown away
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
# med[NAME] := the median of the times in times[NAME], for each NAME given.
take_medians() {
  local name
  for name in "$@"; do
    med[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
  done
}
