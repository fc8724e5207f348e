# The steps of a test script, sourced by scripts/test and scripts/test-windows: every step
# runs even when one before it failed, prints its verdict and time when it ends, and
# `steps_verdict` lists them all at the end and fails when any failed. A step that needs an
# earlier one (`step NAME --needs EARLIER ...`) is "not run" when that one failed, and counts
# as failed.
step_names=()
step_verdicts=()

step_passed() {  # name: whether the step ran and passed
    local i
    for i in "${!step_names[@]}"; do
        [ "${step_names[$i]}" = "$1" ] && [[ ${step_verdicts[$i]} == passed* ]] && return 0
    done
    return 1
}

# step NAME [--needs EARLIER]... COMMAND...: runs COMMAND in a subshell under `set -e`. The
# subshell must not be the condition of an `if` or `||`, where bash would ignore its `set -e`.
step() {
    local name=$1 needed
    shift
    while [ "${1:-}" = --needs ]; do
        needed=$2
        shift 2
        if ! step_passed "$needed"; then
            echo "== $name: not run ($needed failed) =="
            step_names+=("$name")
            step_verdicts+=("not run ($needed failed)")
            return 0
        fi
    done
    echo "== $name =="
    local start=$SECONDS status errexit=$-
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    [[ $errexit == *e* ]] && set -e
    local verdict="passed in $((SECONDS - start)) s"
    [ "$status" -eq 0 ] || verdict="FAILED (status $status) in $((SECONDS - start)) s"
    echo "== $name: $verdict =="
    step_names+=("$name")
    step_verdicts+=("$verdict")
}

# Prints every step's verdict; the status is 1 when any step did not pass.
steps_verdict() {  # title
    local i failed=0
    echo "== $1: the verdict of every step =="
    for i in "${!step_names[@]}"; do
        printf '   %-12s %s\n' "${step_names[$i]}" "${step_verdicts[$i]}"
        [[ ${step_verdicts[$i]} == passed* ]] || failed=1
    done
    if [ "$failed" -eq 0 ]; then
        echo "== $1: passed =="
    else
        echo "== $1: FAILED =="
    fi
    return "$failed"
}
