#!/usr/bin/env bash
# The test command's former name: the tests are built and run with the sanitizers.
exec bash "$(dirname "$0")/test.sh" "$@"
