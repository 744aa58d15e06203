#!/bin/sh
# Debian's Chromium as the text layer's browser in the native tests. They run as root, where
# Chromium starts only without its sandbox.
exec /usr/bin/chromium --no-sandbox "$@"
