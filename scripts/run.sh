#!/usr/bin/env bash
# Starts the most complete program of a build.
set -euo pipefail
build=$1
echo "run: the game program does not exist yet; nothing to start."
