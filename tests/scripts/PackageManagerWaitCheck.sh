#!/usr/bin/env bash
# scripts/packages.sh, which installs what test.sh, package.sh and install.sh need, waits
# for a package manager that another program holds, saying so, and gives up with a
# message after its bounded time. The lock files are replaced by scratch files in a
# private mount namespace, so this machine's package manager is never touched.
#
#   bash PackageManagerWaitCheck.sh SOURCE_DIR      (as root; exits 77 otherwise)
set -euo pipefail

root="$1"

if [ "$(id -u)" -ne 0 ]; then
    echo "needs root for a private mount namespace" >&2
    exit 77
fi

if [ "${KRELLFORM_PRIVATE_LOCKS:-}" != 1 ]; then
    exec env KRELLFORM_PRIVATE_LOCKS=1 unshare -m --propagation private bash "$0" "$@"
fi

source "$root/scripts/packages.sh"
work="$(mktemp -d)"
holders=()
cleanup()
{
    local holder
    for holder in "${holders[@]}"; do kill "$holder" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

for lock in "${KRELLFORM_PACKAGE_LOCKS[@]}"; do
    if [ ! -f "$lock" ]; then
        echo "$lock is missing: this machine's package manager has never run" >&2
        exit 77
    fi
    scratch="$work/$(echo "$lock" | tr / _)"
    : > "$scratch"
    mount --bind "$scratch" "$lock"
done

# Holds a lock on the file as dpkg and apt do (POSIX, fcntl) or as flock(1) does, for
# some seconds; prints the holder's process ID once the lock is held.
hold()
{
    local kind="$1" file="$2" seconds="$3"
    if [ "$kind" = posix ]; then
        perl -e 'use Fcntl; open (my $f, ">>", $ARGV[0]) or die;
                 fcntl ($f, F_SETLKW, pack ("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0)) or die;
                 print "held\n"; STDOUT->flush(); sleep $ARGV[1];' "$file" "$seconds" > "$work/held" &
    else
        flock "$file" sh -c 'echo held; exec sleep "$1"' sh "$seconds" > "$work/held" &
    fi
    holders+=("$!")
    until grep -q held "$work/held" 2>/dev/null; do sleep 0.1; done
}

failures=0
fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Case: lock kind, lock file, seconds it is held, seconds allowed, expected status, and
# what the messages must say.
check()
{
    local kind="$1" lock="$2" held="$3" limit="$4" expected="$5" says="$6"
    hold "$kind" "$lock" "$held"
    local started status=0
    started="$(date +%s)"
    KRELLFORM_PACKAGE_LOCK_WAIT="$limit" krellform_wait_for_package_manager 2> "$work/said" || status=$?
    local took=$(($(date +%s) - started))
    [ "$status" -eq "$expected" ] || fail "$kind lock on $lock: status $status, expected $expected"
    grep -q -- "$says" "$work/said" || fail "$kind lock on $lock: no \"$says\" in: $(cat "$work/said")"
    [ "$took" -le $((limit + 5)) ] || fail "$kind lock on $lock: took $took s with $limit s allowed"
    kill "${holders[-1]}" 2>/dev/null || true
    wait "${holders[-1]}" 2>/dev/null || true
}

check posix /var/lib/dpkg/lock-frontend 3 30 0 "Waiting up to 30 s for the package manager, in use by process .* (perl)"
check posix /var/lib/dpkg/lock 3 30 0 "The package manager is free after"
check flock /var/lib/apt/lists/lock 3 30 0 "(flock)"
check posix /var/cache/apt/archives/lock 30 2 1 "still in use by process .* after 2 s"

# Nobody holds it: no wait and nothing said.
KRELLFORM_PACKAGE_LOCK_WAIT=0 krellform_wait_for_package_manager 2> "$work/said" || fail "a free package manager was refused"
[ ! -s "$work/said" ] || fail "a free package manager gave: $(cat "$work/said")"

[ "$failures" -eq 0 ] && echo "package manager wait: every case as expected"
exit "$failures"
