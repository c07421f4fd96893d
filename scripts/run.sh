#!/usr/bin/env bash
# Sets up, builds the player alone and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" orrelin
exec "$root/build/app/orrelin"
