# Sourced by the benchmarks: the input they time and how they time it.
#   tavrel_minute_bars PATH ROWS   writes ROWS one-minute OHLCV bars (a fixed seed) to PATH
#   best_of_3 COMMAND...           prints the best wall-clock seconds of three runs
#   calc EXPRESSION                prints it worked out by awk

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

tavrel_minute_bars() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import random, sys, datetime
path, rows = sys.argv[1], int(sys.argv[2])
random.seed(8)
start = datetime.datetime(2020, 1, 2, 9, 30)
price, out = 5400.0, ["Date,Open,High,Low,Close,Volume\n"]
for i in range(rows):
    t = (start + datetime.timedelta(minutes=i)).strftime("%Y-%m-%d %H:%M")
    open_ = price
    price = max(1.0, price + random.gauss(0, 1.5))
    high, low = max(open_, price) + random.random(), min(open_, price) - random.random()
    out.append(f"{t},{open_:.2f},{high:.2f},{low:.2f},{price:.2f},{random.randint(100, 99999)}\n")
open(path, "w").write("".join(out))
PY
}

best_of_3() {
    local best="" start end took
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@"
        end=$(date +%s.%N)
        took=$(calc "$end - $start")
        if [ -z "$best" ] || [ "$(calc "$took < $best")" = 1.000000 ]; then best=$took; fi
    done
    printf '%.3f' "$best"
}
