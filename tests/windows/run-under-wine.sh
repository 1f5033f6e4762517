#!/bin/sh
# Runs a Windows test program under Wine, in a 64-bit prefix of its own
# (which runs 32- and 64-bit programs alike), never the user's ~/.wine.
set -eu
: "${TAVREL_WINEPREFIX:?set to the prefix directory inside the build tree}"
export WINEPREFIX="$TAVREL_WINEPREFIX" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install prompts on the first start.
export WINEDLLOVERRIDES="mscoree=;mshtml="
exec wine "$@"
