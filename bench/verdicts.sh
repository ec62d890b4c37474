# The timing scripts' shared helpers: a median, ratios and verdicts against
# targets. Sourced; `report` sets status=1 when a target is missed, which
# the script then exits with.
status=0
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "MISSED") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
report() {  # report TEXT VALUE TARGET
  local met
  met=$(verdict "$2" "$3")
  echo "$1 $2 (target <= $3) $met"
  [ "$met" = met ] || status=1
}
