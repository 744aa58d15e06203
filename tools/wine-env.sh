# Sourced: where Debian's wine64 package puts its programs (it installs no /usr/bin/wine).
DOKVELA_WINE=${DOKVELA_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
DOKVELA_WINESERVER=${DOKVELA_WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
export DOKVELA_WINE DOKVELA_WINESERVER
# Names the settings of tools/wine-prefix.sh: a prefix without it gets them (again).
DOKVELA_PREFIX_STAMP=.dokvela-ready-4
