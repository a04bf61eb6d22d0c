# Sourced by the set-up scripts (not run on its own): one short line per
# step on the terminal, each step's full output in its own log file, named
# with the last lines of that output when the step fails.

log_dir="$PWD/build/logs"
mkdir -p "$log_dir"

# step LOG MESSAGE COMMAND [ARG...]: runs COMMAND with its output in
# build/logs/LOG.log; stops the script if it fails.
step ()
{
    local log="$log_dir/$1.log" message="$2"
    shift 2
    echo "$message"
    if ! "$@" > "$log" 2>&1; then
        echo >&2
        tail -n 25 "$log" | sed 's/^/    /' >&2
        echo >&2
        echo "Failed: $message" >&2
        echo "The full output is in $log" >&2
        exit 1
    fi
}

# The configuration every script shares, so that one script's build is
# reused as it is by the next. RIGMONT_WERROR=ON in the environment turns
# the project's warnings into errors (the CI does; users need not).
configure ()
{
    local dir="$1"
    shift
    step "configure-$dir" "Configuring $dir/" \
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            ${RIGMONT_WERROR:+-DRIGMONT_WERROR="$RIGMONT_WERROR"} "$@"
}
