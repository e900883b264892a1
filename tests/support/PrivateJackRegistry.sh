# Sourced first by each check that starts a JACK server. JACK keeps one registry of at
# most eight servers in /dev/shm for the whole machine, and a server that dies without
# leaving (a killed one, or a check stopped mid-way) keeps its place there for good; with
# checks running side by side the registry fills, and the next server "cannot open". Where
# it can (as root) the check runs again in a mount namespace of its own with a /dev/shm of
# its own, so its server, its clients and its registry meet no other check's.
if [ -z "${KRELLFORM_PRIVATE_JACK_REGISTRY:-}" ] && [ "$(id -u)" -eq 0 ] \
    && unshare -m true 2> /dev/null; then
    export KRELLFORM_PRIVATE_JACK_REGISTRY=1
    exec unshare -m sh -c 'mount -t tmpfs -o mode=1777 krellform-jack /dev/shm && exec bash "$@"' sh "$0" "$@"
fi
