#!/usr/bin/env bash
# Runs the built LV2 bundle in two of Debian's LV2 hosts, headless, on a private JACK
# server with its dummy driver:
# - Ardour's Lua session tool (ardour7-lua) describes the parameters as its automation
#   controls show them, sets some values, saves the session, reloads it, sets another
#   and saves it again;
# - jalv, with its generic controls on a private X server, loads the plug-in state that
#   Ardour saved and prints every message the plug-in sends it: the plug-in must report
#   every parameter's value, as the saved session holds it, when it starts with that
#   state and again when jalv asks (patch:Get).
#
# The first state version's nine parameters are checked against the values on record;
# any row added since against the table, which the program given prints
# (ParameterRows.cpp).
#
# usage: Lv2HostsCheck.sh <Krellform.lv2> <scratch dir> <parameter rows program>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/PrivateJackRegistry.sh"

bundle="$(realpath "$1")" scratch="$2" print_rows="$3"
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/lv2"
ln -s "$bundle" "$scratch/lv2/Krellform.lv2"

"$print_rows" > "$scratch/rows"
num_parameters="$(wc -l < "$scratch/rows")"
lua_ids="$(awk -F '\t' '{ printf "%s\"%s\"", (NR > 1 ? ", " : ""), $1 }' "$scratch/rows")"
# Rows of a later state version than the first: ID, name, start, end, default, class.
later_rows()
{
    awk -F '\t' '$7 != 0' "$scratch/rows"
}

# Only this bundle, and nothing of the user's: no installed copy can stand in for it.
export HOME="$scratch/home" LV2_PATH="$scratch/lv2"
export JACK_DEFAULT_SERVER="krellform-lv2-hosts-$$"
uri=urn:tarnwicksound:krellform
test_name="LV2 hosts check"
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$scratch/jackd.log" 2>&1 &
pids+=($!)
jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 20 > /dev/null 2>&1 \
    || fail "the JACK server did not start: $(cat "$scratch/jackd.log")"

# Runs a Lua session script; the shared part finds the plug-in's controls by parameter ID.
# On a loaded machine the JACK server now and then drops a client's connection ("JACK
# HALTED"), and Ardour then processes nothing more: such a run is tried again, from a
# fresh session when the script creates it.
ardour()
{
    local name="$1" body="$2" attempt
    cat > "$scratch/$name.lua" <<EOF
AudioEngine:set_backend ("JACK", "", "")
$body
function control (insert, id)
  local automatable = insert:to_automatable ()
  for parameter in automatable:all_automatable_params ():iter () do
    local ac = automatable:automation_control (parameter, false)
    if ac:name () == "property-$uri:" .. id then return ac end
  end
  error ("no control for " .. id)
end
function set_and_save (insert, values)
  for id, value in pairs (values) do
    control (insert, id):set_value (value, PBD.GroupControlDisposition.NoGroup)
  end
  -- Ardour hands a property's new value to the plug-in with the next processed block.
  after_blocks (8)
  Session:save_state ("", false, false, false, false, false)
end
function after_blocks (count)
  local until_samples = AudioEngine:processed_samples () + count * 256
  for _ = 1, 1200 do
    if AudioEngine:processed_samples () >= until_samples then return end
    assert (AudioEngine:running (), "the audio engine stopped")
    ARDOUR.LuaAPI.usleep (50000)
  end
  error ("the audio engine processed no " .. count .. " blocks in a minute")
end
main ()
close_session ()
EOF
    for attempt in 1 2 3; do
        [ "$name" != create ] || rm -rf "$scratch/session"
        timeout 120 ardour7-lua "$scratch/$name.lua" > "$scratch/$name.log" 2>&1 && return
        grep -q "JACK HALTED" "$scratch/$name.log" || break
        echo "$test_name: JACK dropped Ardour in attempt $attempt of $name.lua" >&2
    done
    fail "ardour7-lua $name.lua failed: $(cat "$scratch/$name.log")"
}

ardour create '
function main ()
  create_session ("'"$scratch"'/session", "krellform", 48000)
  local track = Session:new_audio_track (2, 2, nil, 1, "distorted", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true):front ()
  local plugin = ARDOUR.LuaAPI.new_plugin (Session, "'"$uri"'", ARDOUR.PluginType.LV2, "")
  assert (not plugin:isnil (), "Ardour did not load the plug-in")
  track:add_processor_by_index (plugin, 0, nil, true)
  local insert = plugin:to_insert ()
  for _, id in ipairs ({ '"$lua_ids"' }) do
    local d = control (insert, id):desc ()
    print (string.format ("describe %s \"%s\" %g to %g, default %g, %s", id, d.label, d.lower, d.upper, d.normal,
                          d.integer_step and "whole numbers" or "continuous"))
  end
  set_and_save (insert, { drive = 12, tone = 440, filtermode = 2, mix = 30 })
end'

expected_descriptions()
{
    cat <<'EOF'
describe mix "Mix" 0 to 100, default 50, continuous
describe gainin "Gain in" -50 to 50, default 0, continuous
describe gainout "Gain out" -50 to 50, default 0, continuous
describe drive "Drive" 0 to 50, default 0, continuous
describe drive2 "Drive 2" 0 to 50, default 0, continuous
describe tone "Tone" 0 to 20000, default 20, whole numbers
describe tonepost "Tone Post" 1 to 20000, default 20000, whole numbers
describe symmetry "Symmetry" 0 to 100, default 50, continuous
describe filtermode "Filter Mode" 0 to 2, default 0, whole numbers
EOF
    later_rows | while IFS=$'\t' read -r id name start end default class version; do
        printf 'describe %s "%s" %g to %g, default %g, %s\n' "$id" "$name" "$start" "$end" "$default" \
            "$([ "$class" = int ] && echo "whole numbers" || echo continuous)"
    done
}
diff -u <(expected_descriptions) <(grep '^describe ' "$scratch/create.log") || fail "Ardour describes the parameters otherwise"

ardour reload '
function main ()
  load_session ("'"$scratch"'/session", "krellform")
  local insert = Session:route_by_name ("distorted"):nth_plugin (0):to_insert ()
  set_and_save (insert, { gainout = -6 })
end'

# Ardour keeps each saved plug-in state in a folder of its own, numbered up.
state="$(find "$scratch/session/plugins" -name state.ttl -printf '%h\n' | sort -V | tail -n 1)"
[ -n "$state" ] || fail "the session holds no plug-in state"

# Each patch:Set the plug-in sent, as "ID VALUE TYPE".
plugin_reports()
{
    awk -v prefix="<$uri:" '
        /^## Plugin => UI/ { fromPlugin = 1; next }
        /^## / { fromPlugin = 0 }
        fromPlugin && /patch:property/ { id = $2; sub (prefix, "", id); sub (">", "", id) }
        fromPlugin && /patch:value/ { split ($2, parts, "\""); type = $2; sub (/.*\^\^xsd:/, "", type); print id, parts[2], type }
    ' "$scratch/jalv.log"
}

# Every parameter reported twice: on start and when jalv asked.
all_reported_twice()
{
    plugin_reports | awk -v all="$num_parameters" '{ count[$1]++ } END { n = 0; for (id in count) if (count[id] >= 2) n++; exit n < all }'
}

# jalv's messages line by line as they come, so that it can be stopped once it has heard
# them all.
jalv_name="krellform-lv2-hosts-jalv-$$"
xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
    timeout -s INT 60 stdbuf -oL jalv.gtk3 --dump --generic-ui --load "$state" --jack-name "$jalv_name" "$uri" \
    > "$scratch/jalv.log" 2>&1 &
jalv_run=$!
pids+=("$jalv_run")
eventually_seconds=60 eventually all_reported_twice || true
pkill -INT -f -- "--jack-name $jalv_name" || true
wait "$jalv_run" || true

reports="$(plugin_reports)"
[ -n "$reports" ] || fail "jalv heard no values from the plug-in: $(cat "$scratch/jalv.log")"

# What the session saved: the values set above, every other parameter at its default.
expected_values()
{
    cat <<'EOF'
mix 30 float
gainin 0 float
gainout -6 float
drive 12 float
drive2 0 float
tone 440 int
tonepost 20000 int
symmetry 50 float
filtermode 2 int
EOF
    later_rows | awk -F '\t' '{ print $1, $5, $6 }'
}

while read -r id value type; do
    heard="$(awk -v id="$id" '$1 == id' <<< "$reports")"
    [ "$(wc -l <<< "$heard")" -ge 2 ] \
        || fail "$id was not reported both on start and when asked, only: ${heard:-nothing}"
    awk -v value="$value" -v type="$type" '
        { difference = $2 - value; if (difference < 0) difference = -difference }
        difference > 0.0001 || $3 != type { exit 1 }
    ' <<< "$heard" || fail "$id was reported as $(tr '\n' ' ' <<< "$heard")instead of $value ($type)"
done < <(expected_values)

echo "Ardour and jalv see the values the plug-in holds"
