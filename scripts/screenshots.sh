#!/usr/bin/env bash
# Plays the end-to-end driver's road through the demo (the new player's way
# into the hub, the caves, the talks, the sell and tools screens, the arena's
# fight and the world map) in a Release build under Xvfb, with the stages'
# pictures kept, and copies one picture of each place the README shows into
# docs/screenshots/. The pictures are documentation: commit them when the
# look changes. VEK_SCREENSHOTS_BUILD names the build folder (build/rel by
# default, the measuring script's; one that exists keeps its configuration).
# The road waits on the game's own states, never on the clock, and nothing
# is retried: a failed run copies no picture, says which stage failed and
# keeps the stages' pictures for a look.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/env.sh
build=${VEK_SCREENSHOTS_BUILD:-build/rel}
# A build folder that exists is used as it is configured.
# A new one gives the road time enough on a machine other builds load: the
# stages' own limits still end a road that is stuck.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_END_TO_END_TIMEOUT=2400 >/dev/null
fi
cmake --build "$build" -j "$jobs" --target test_end_to_end
pictures=$(mktemp -d)

# The saving road plays the demo through; it keeps its save for the test that
# continues it, in a folder of its own here.
run=(ctest --test-dir "$build" -R '^end_to_end_save$' --output-on-failure)
if [[ -z "${DISPLAY:-}" ]]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
# The caves' stages judge no picture; their pictures are asked for by name:
# the challenge cave's at its goal, where the dug way down lies open behind.
if ! VEK_END_TO_END_PICTURES="$pictures" \
  VEK_END_TO_END_PICTURES_OF="standing in the cave;the objective list marks clear_trial_cave" \
  "${run[@]}"; then
  echo "the road failed (its report is above); no picture copied, the stages' pictures are in $pictures" >&2
  exit 1
fi

# Each place: the file written and the stage whose first picture shows it.
# All are found before any is copied, so that a set is never half new.
out=docs/screenshots
declare -A chosen=()
missing=0
while read -r name stage; do
  found=$(find "$pictures" -name "*_${stage}.png" | sort | head -n 1)
  if [[ -z "$found" ]]; then
    echo "no picture of the stage \"$stage\" for $name" >&2
    missing=1
    continue
  fi
  chosen[$name]=$found
done <<'EOF'
main_menu the_main_menu
hub the_hub_at_the_outset_s_entrance
ore_cave standing_in_the_cave
trial_cave the_objective_list_marks_clear_trial_cave
arena the_boss_bar_on_the_screen
talk_box a_line_of_the_elder_s_in_the_talk_box
sell_screen the_sell_screen
tools_screen the_workbench_s_upgrades
world_map the_world_map
EOF
if [[ $missing -ne 0 ]]; then
  echo "no picture copied; the stages' pictures are in $pictures" >&2
  exit 1
fi
mkdir -p "$out"
for name in "${!chosen[@]}"; do
  cp "${chosen[$name]}" "$out/$name.png"
  echo "$out/$name.png"
done
rm -rf "$pictures"
