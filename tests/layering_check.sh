#!/usr/bin/env bash
# The one-way layering of src/ as a check: every `#include "DIR/..."` in a
# file under src/FOLDER must name FOLDER itself or a folder on a lower layer.
# Folders on one layer are peers and include none of each other. A folder
# under src/ that the table does not place fails the check, so a new one is
# placed on purpose.
#
#   tests/layering_check.sh SRC_DIR
set -u
src=${1:?usage: layering_check.sh SRC_DIR}

declare -A layer=(
  [base]=0
  [image_out]=1 [platform]=1 [storage]=1
  [gfx]=2 [sound]=2
  [image]=3
  [scene]=4
  [render]=5
  [overlay]=6 [record]=6
  [driver]=7
)

failures=0 checked=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${layer[$folder]+set} ]]; then
    echo "FAIL: src/$folder is on no layer (add it to tests/layering_check.sh)"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    checked=$((checked + 1))
    [[ $target == "$folder" ]] && continue
    if [[ -z ${layer[$target]+set} ]]; then
      echo "FAIL: ${file#"$src"/}:$line includes \"$target/...\", a folder on no layer"
      failures=$((failures + 1))
    elif ((layer[$target] >= layer[$folder])); then
      echo "FAIL: ${file#"$src"/}:$line: $folder (layer ${layer[$folder]}) includes $target (layer ${layer[$target]})"
      failures=$((failures + 1))
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[A-Za-z0-9_]+/' "$dir" --include='*.h' --include='*.cpp' --include='*.c' --include='*.inc')
done

echo "layering: $checked includes checked, $failures out of order"
((failures == 0))
