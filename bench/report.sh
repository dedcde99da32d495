# Sourced by the benchmark groups: prints one figure in the common format.
# usage: report NAME VALUE UNIT OP LIMIT   (OP is <= or >=)
report() {
  local name=$1 value=$2 unit=$3 op=$4 limit=$5 verdict
  verdict=$(awk -v v="$value" -v l="$limit" -v op="$op" \
    'BEGIN { ok = (op == "<=") ? (v <= l) : (v >= l); print ok ? "ok" : "MISS" }')
  printf '%s %s %s target %s %s %s\n' "$name" "$value" "$unit" "$op" "$limit" "$verdict"
}
